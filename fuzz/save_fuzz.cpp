// Whatever bytes sit in save.dat, the decoder either refuses them or gives a game that the
// encoder writes and the decoder reads back as the very same game, in the very same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "core/save_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto decoded = decode_save(text);
    const auto* game = std::get_if<SaveData>(&decoded);
    if (game == nullptr) {
        if (std::get<std::string>(decoded).empty()) {
            std::abort();  // a refusal must say why
        }
        return 0;
    }
    const std::string encoded = encode_save(*game);
    const auto again = decode_save(encoded);
    const auto* same = std::get_if<SaveData>(&again);
    if (same == nullptr || !(*same == *game) || encode_save(*same) != encoded) {
        std::abort();
    }
    return 0;
}
