#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright 2026 Zelmora maintainers
# Builds the game's own menu background (pic/bg.png), background music
# (music/bg.mp3) and icon (data/icons/zelmora.svg and its 256-pixel rendering
# data/icons/zelmora-256.png) from nothing but ImageMagick, sox, lame and rsvg-convert.
# Every random source is seeded and no timestamps are written, so running the
# script again gives the same files. It checks what it made and exits non-zero
# if a picture or a sound is not what the game expects.
set -euo pipefail

cd "$(dirname "${BASH_SOURCE[0]}")/.."
ROOT=$PWD

for tool in convert identify sox soxi lame rsvg-convert; do
    command -v "$tool" >/dev/null || { echo "make_assets: missing tool: $tool" >&2; exit 1; }
done

TMP=$(mktemp -d)
trap 'rm -rf "$TMP"' EXIT

W=720
H=760
SEED=20240611

die() { echo "make_assets: $*" >&2; exit 1; }

# ---------------------------------------------------------------- picture --

make_stone() { # $1 = black|white, $2 = output (transparent PNG, 48x48, stone of diameter 36)
    local hi lo
    if [[ $1 == black ]]; then hi='#626260'; lo='#080808'; else hi='#ffffff'; lo='#c9c6be'; fi
    # Drawn at 4x and reduced for a smooth rim; the highlight sits up and to the left.
    convert -size 288x288 "radial-gradient:$hi-$lo" -gravity center -crop 192x192+22+22 +repage \
        \( -size 192x192 xc:black -fill white -draw 'circle 96,96 96,24' \) \
        -alpha off -compose CopyOpacity -composite \
        -resize 48x48 "$2"
}

make_picture() {
    local out=$1
    # Warm paper-wood base: lighter at the top, a little deeper at the bottom.
    convert -size ${W}x${H} 'gradient:rgb(247,222,174)-rgb(233,192,132)' "$TMP/base.png"

    # Wood grain: seeded noise stretched sideways at two scales into long fibres.
    convert -size 40x${H} xc:gray50 -seed $SEED +noise Random -colorspace gray \
        -blur 0x1.5 -resize ${W}x${H}\! -auto-level "$TMP/fibre_fine.png"
    convert -size 12x${H} xc:gray50 -seed $((SEED + 1)) +noise Random -colorspace gray \
        -blur 0x3 -resize ${W}x${H}\! -auto-level "$TMP/fibre_wide.png"
    convert "$TMP/fibre_fine.png" "$TMP/fibre_wide.png" -compose Multiply -composite \
        -auto-level -evaluate multiply 0.24 -evaluate add 38% "$TMP/grain.png"

    # Where decoration may show: nothing in the calm middle, fading in towards the edges.
    convert -size ${W}x${H} xc:white -fill black -draw 'roundrectangle 150,70 570,590 60,60' \
        -blur 0x40 "$TMP/edge_mask.png"

    # Faint board lines on the 40-pixel pitch of the real board, only near the edges.
    # One-pixel rectangles rather than lines, so each line stays crisp.
    convert -size ${W}x${H} xc:none -stroke none -fill 'rgba(92,58,24,0.34)' \
        -draw "$(for ((x = 20; x < W; x += 40)); do printf 'rectangle %d,0 %d,%d ' $x $x $((H - 1)); done)" \
        -draw "$(for ((y = 20; y < H; y += 40)); do printf 'rectangle 0,%d %d,%d ' $y $((W - 1)) $y; done)" \
        "$TMP/grid_lines.png"
    convert "$TMP/grid_lines.png" \( "$TMP/edge_mask.png" -alpha copy \) \
        -compose DstIn -composite "$TMP/grid.png"

    # A soft, slightly warmer rim so the eye rests in the middle: the darkening
    # is built per channel (less red, more blue taken away) and then inverted.
    convert -size ${W}x${H} radial-gradient:black-white -evaluate pow 1.8 \
        -evaluate multiply 0.16 -colorspace sRGB -type TrueColor \
        -channel R -evaluate multiply 0.7 -channel B -evaluate multiply 1.3 +channel \
        -negate "$TMP/vignette.png"

    # Each stone on a 64x64 tile, centred, with a soft shadow below and to the right.
    convert -size 64x64 xc:none -fill 'rgba(60,35,10,0.55)' -draw 'circle 34,35 34,53' \
        -channel A -blur 0x2 +channel "$TMP/shadow.png"
    local c
    for c in b w; do
        make_stone "$([[ $c == b ]] && echo black || echo white)" "$TMP/stone_$c.png"
        convert "$TMP/shadow.png" "$TMP/stone_$c.png" -geometry +8+8 -compose Over -composite \
            "$TMP/stone_${c}_sh.png"
    done

    # A few stones on grid points near the corners, as if a game had just begun.
    # Each entry: colour, grid x, grid y (pixel = 20 + 40 * index).
    local stones=(
        b 1 1   w 2 1   b 2 2   w 3 2   b 1 3
        w 16 2  b 15 3
        b 1 16  w 2 15
        w 14 15 b 15 15 w 15 16 b 16 16 w 13 17
    )
    local args=() i gx gy px py
    for ((i = 0; i < ${#stones[@]}; i += 3)); do
        c=${stones[i]}; gx=${stones[i + 1]}; gy=${stones[i + 2]}
        px=$((20 + 40 * gx - 32)); py=$((20 + 40 * gy - 32))
        args+=("$TMP/stone_${c}_sh.png" -geometry "+${px}+${py}" -composite)
    done

    convert "$TMP/base.png" \
        "$TMP/grain.png" -compose SoftLight -composite \
        "$TMP/vignette.png" -compose Multiply -composite \
        "$TMP/grid.png" -compose Over -composite \
        -compose Over "${args[@]}" \
        -alpha off -colorspace sRGB -type TrueColor -depth 8 \
        -strip -define png:exclude-chunks=date,time -define png:compression-level=9 \
        "$out"
}

check_picture() {
    local file=$1 size bytes
    size=$(identify -format '%wx%h' "$file") || die "cannot read $file"
    [[ $size == "${W}x${H}" ]] || die "$file is $size, expected ${W}x${H}"
    bytes=$(stat -c %s "$file")
    ((bytes < 300000)) || die "$file is $bytes bytes, expected under 300000"
    echo "make_assets: $file ${size} ${bytes} bytes"
}

mkdir -p pic music
make_picture "$TMP/bg.png"
check_picture "$TMP/bg.png"
cp "$TMP/bg.png" pic/bg.png

# ------------------------------------------------------------------- icon --

# A patch of the board with a few stones: black has three on a diagonal and white has
# answered beside them. Written as SVG for the desktop's scalable icon; the PNG is that
# same drawing rendered by librsvg, as a desktop would render it.
ICON=256
ICON_PITCH=44
ICON_STONE_R=20

make_icon_svg() {
    local out=$1 lines="" i p
    for ((i = 0; i < 5; i++)); do
        p=$((40 + ICON_PITCH * i))
        lines+="M${p} 16V240M16 ${p}H240"
    done
    # Each stone: colour, then the grid point as column and row from the top left line.
    local stones=(b 1 3  b 2 2  b 3 1  w 2 1  w 3 2)
    local shadows="" bodies="" c x y
    for ((i = 0; i < ${#stones[@]}; i += 3)); do
        c=${stones[i]}
        x=$((40 + ICON_PITCH * stones[i + 1]))
        y=$((40 + ICON_PITCH * stones[i + 2]))
        shadows+="    <circle cx=\"$((x + 3))\" cy=\"$((y + 4))\" r=\"$ICON_STONE_R\"/>"$'\n'
        bodies+="  <circle cx=\"$x\" cy=\"$y\" r=\"$ICON_STONE_R\" fill=\"url(#$([[ $c == b ]] && echo black || echo white))\"/>"$'\n'
    done
    cat >"$out" <<SVG
<svg xmlns="http://www.w3.org/2000/svg" width="$ICON" height="$ICON" viewBox="0 0 $ICON $ICON">
  <defs>
    <linearGradient id="wood" x1="0" y1="0" x2="1" y2="1">
      <stop offset="0" stop-color="#f7deae"/>
      <stop offset="1" stop-color="#e0b070"/>
    </linearGradient>
    <radialGradient id="black" cx="0.38" cy="0.32" r="0.75">
      <stop offset="0" stop-color="#6a6a68"/>
      <stop offset="1" stop-color="#080808"/>
    </radialGradient>
    <radialGradient id="white" cx="0.38" cy="0.32" r="0.75">
      <stop offset="0" stop-color="#ffffff"/>
      <stop offset="1" stop-color="#c9c6be"/>
    </radialGradient>
    <filter id="soft" x="-20%" y="-20%" width="140%" height="140%">
      <feGaussianBlur stdDeviation="2.5"/>
    </filter>
    <clipPath id="patch">
      <rect x="16" y="16" width="224" height="224" rx="36"/>
    </clipPath>
  </defs>
  <rect x="16" y="20" width="224" height="224" rx="36" fill="#3c230a" opacity="0.35" filter="url(#soft)"/>
  <rect x="16" y="16" width="224" height="224" rx="36" fill="url(#wood)"/>
  <path d="$lines" clip-path="url(#patch)" stroke="#5c3a18" stroke-opacity="0.8" stroke-width="4" fill="none"/>
  <rect x="18" y="18" width="220" height="220" rx="34" fill="none" stroke="#a8743c" stroke-width="4"/>
  <g fill="#3c230a" opacity="0.45" filter="url(#soft)">
$shadows  </g>
$bodies</svg>
SVG
}

check_icon() {
    local file=$1 size
    size=$(identify -format '%wx%h' "$file") || die "cannot read $file"
    [[ $size == "${ICON}x${ICON}" ]] || die "$file is $size, expected ${ICON}x${ICON}"
    # Transparent corners around an opaque board.
    [[ $(convert "$file" -format '%[fx:p{2,2}.a]' info:) == 0 ]] || die "$file has an opaque corner"
    [[ $(convert "$file" -format '%[fx:p{128,40}.a]' info:) == 1 ]] || die "$file has a see-through board"
    echo "make_assets: $file ${size} $(stat -c %s "$file") bytes"
}

make_icon_svg "$TMP/zelmora.svg"
rsvg-convert -w $ICON -h $ICON "$TMP/zelmora.svg" -o "$TMP/rendered.png"
convert "$TMP/rendered.png" -strip -define png:exclude-chunks=date,time -define png:compression-level=9 \
    "PNG32:$TMP/zelmora-256.png"
check_icon "$TMP/zelmora-256.png"
mkdir -p data/icons
cp "$TMP/zelmora.svg" data/icons/zelmora.svg
cp "$TMP/zelmora-256.png" data/icons/zelmora-256.png

# ------------------------------------------------------------------ music --

RATE=44100
BEAT=1.0 # seconds per beat; 8 bars of 4 beats make a 32-second loop
LOOP_BEATS=32

# Every sox call is repeatable (-R) and quiet; no dither noise differs between runs.
sx() { sox -R -V1 "$@"; }

# Melody in D major pentatonic (D E F# A B), pitches as semitones from A4.
# Each entry: pitch (or r for a rest), length in beats.
MELODY=(
    0 1    2 0.5  0 0.5  -3 1   -5 1
    -7 1.5 -5 0.5 -3 2
    0 1    5 1    2 0.5  0 0.5  -3 1
    -5 3   r 1
    -3 1   0 0.5  2 0.5  5 1    7 1
    5 1.5  2 0.5  0 2
    -3 1   0 1    -5 0.5 -3 0.5 -5 1
    -7 3   r 1
)

# Pad chords, one every bar, as pitches from A4 (quiet sines).
PAD=(
    "-19 -12 -3"  "-19 -12 -7"
    "-22 -15 -7"  "-22 -15 -10"
    "-17 -10 -7"  "-17 -10 -5"
    "-24 -17 -10" "-19 -12 -3"
)

beats_to_s() { awk -v b="$1" -v t="$BEAT" 'BEGIN { printf "%.4f", b * t }'; }

make_melody() {
    local parts=() i pitch len dur n=0
    for ((i = 0; i < ${#MELODY[@]}; i += 2)); do
        pitch=${MELODY[i]}; len=${MELODY[i + 1]}
        dur=$(beats_to_s "$len")
        n=$((n + 1))
        if [[ $pitch == r ]]; then
            sx -n -r $RATE -c 1 "$TMP/m$n.wav" trim 0 "$dur"
        else
            # A plucked string with a softer one an octave up, like a zither.
            sx -n -r $RATE -c 1 "$TMP/m${n}a.wav" synth "$dur" pluck "%$pitch"
            sx -n -r $RATE -c 1 "$TMP/m${n}b.wav" synth "$dur" pluck "%$((pitch + 12))"
            sx -m -v 0.8 "$TMP/m${n}a.wav" -v 0.25 "$TMP/m${n}b.wav" "$TMP/m$n.wav" \
                fade q 0.005 "$dur" 0.08
        fi
        parts+=("$TMP/m$n.wav")
    done
    sx "${parts[@]}" "$TMP/melody.wav"
}

make_pad() {
    # Each chord lasts a bar plus one beat and crossfades over that beat into the
    # next; the last one runs one beat past the loop end, where it is folded back
    # over the first chord's fade-in.
    local parts=() n=0 chord len start p
    len=$(beats_to_s 5)
    for chord in "${PAD[@]}"; do
        local tones=()
        for p in $chord; do
            sx -n -r $RATE -c 1 "$TMP/p${n}_$p.wav" synth "$len" sine "%$p" \
                tremolo 0.3 20 fade h "$BEAT" "$len" "$BEAT"
            tones+=("$TMP/p${n}_$p.wav")
        done
        start=$(beats_to_s $((4 * n)))
        sx -m "${tones[@]}" "$TMP/pad$n.wav" pad "$start"
        parts+=("$TMP/pad$n.wav")
        n=$((n + 1))
    done
    sx -m "${parts[@]}" "$TMP/pad.wav" gain -n -3
}

make_music() {
    local out=$1 loop_s tail_s
    loop_s=$(beats_to_s $LOOP_BEATS)
    tail_s=3
    make_melody
    make_pad
    # Mix, add room, and leave the reverb tail hanging past the loop end.
    sx "$TMP/melody.wav" "$TMP/melody_n.wav" lowpass 2800 gain -n -3
    sx -m -v 1.0 "$TMP/melody_n.wav" -v 0.35 "$TMP/pad.wav" "$TMP/dry.wav" pad 0 $tail_s
    sx "$TMP/dry.wav" -c 2 "$TMP/wet.wav" reverb 45 50 80 100 12 -2
    # Fold the tail back over the start so the loop flows on without a gap,
    # then fade the very ends to silence so the restart cannot click, and end
    # on a little silence because MP3 decoders may cut the last few milliseconds.
    sx "$TMP/wet.wav" "$TMP/body.wav" trim 0 "$loop_s"
    sx "$TMP/wet.wav" "$TMP/tail.wav" trim "$loop_s"
    sx -m "$TMP/body.wav" "$TMP/tail.wav" "$TMP/loop.wav" \
        fade t 0.03 "$loop_s" 0.08 gain -n -12 pad 0 0.03
    lame --quiet --noreplaygain -b 128 -m j --resample 44.1 "$TMP/loop.wav" "$out"
}

check_music() {
    local file=$1 dur bytes peak
    dur=$(soxi -D "$file") || die "cannot read $file"
    awk -v d="$dur" 'BEGIN { exit !(d >= 20 && d <= 40) }' || die "$file lasts $dur s, expected 20-40 s"
    [[ $(soxi -r "$file") == 44100 ]] || die "$file is not 44.1 kHz"
    peak=$(sox "$file" -n stat 2>&1 | awk '/Maximum amplitude/ { print $3 }')
    [[ -n $peak ]] || die "sox cannot decode $file"
    awk -v p="$peak" 'BEGIN { exit !(p > 0.1 && p < 0.4) }' || die "$file peaks at $peak, expected about 0.25"
    bytes=$(stat -c %s "$file")
    ((bytes < 700000)) || die "$file is $bytes bytes, expected under 700000"
    echo "make_assets: $file ${dur}s peak $peak ${bytes} bytes"
}

make_music "$TMP/bg.mp3"
check_music "$TMP/bg.mp3"
cp "$TMP/bg.mp3" music/bg.mp3

echo "make_assets: done in $ROOT"
