# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# Fails when a file of the model includes SDL, a widget or screen header (ui/), or the
# application (core/gobang_game.h). FILES: the model's files, relative to the working folder.
set(forbidden "#[ \t]*include[ \t]*[<\"](SDL|ui/|core/gobang_game\\.h)")
set(found "")
foreach(file IN LISTS FILES)
  file(STRINGS "${file}" lines REGEX "${forbidden}")
  foreach(line IN LISTS lines)
    list(APPEND found "${file}: ${line}")
  endforeach()
endforeach()
list(LENGTH FILES checked)
if(checked EQUAL 0)
  message(FATAL_ERROR "no model files given")
endif()
if(found)
  list(JOIN found "\n  " report)
  message(FATAL_ERROR "the model includes what it must not:\n  ${report}")
endif()
message(STATUS "${checked} model files include no SDL, ui/ or application header")
