#!/usr/bin/env bash
# Builds the libFuzzer targets under fuzz/ with ASan and UBSan into fuzz-build/ and runs each
# for the given number of seconds (default 60). A crash, leak or sanitizer report fails the
# script; the reproducer stays in fuzz-build/artifacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
out=fuzz-build
mkdir -p "$out/artifacts"

cxx=${CXX_FUZZ:-clang++}
flags=(-std=c++20 -g -O1 -fPIC -fno-omit-frame-pointer
       -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Iprotocol $(pkg-config --cflags Qt6Core Qt6Network))
libs=($(pkg-config --libs Qt6Core Qt6Network))
sources=(protocol/Packet.cpp protocol/PacketParser.cpp protocol/PacketFramer.cpp)

# Every target built is also run, in the order built.
targets=()
build() {
    local name=$1
    shift
    echo "== building $name"
    targets+=("$name")
    "$cxx" "${flags[@]}" "$@" "${sources[@]}" "${libs[@]}" -o "$out/$name"
}

build fuzz_fillfrombuffer fuzz/fuzz_fillfrombuffer.cpp
build fuzz_framer fuzz/fuzz_framer.cpp
# QvSocket needs its meta-object code.
moc=$(pkg-config --variable=libexecdir Qt6Core 2>/dev/null)/moc
[ -x "$moc" ] || moc=/usr/lib/qt6/libexec/moc
"$moc" protocol/QvSocket.h -o "$out/moc_QvSocket.cpp"
build fuzz_qvsocket fuzz/fuzz_qvsocket.cpp protocol/QvSocket.cpp "$out/moc_QvSocket.cpp"
build fuzz_guidepage fuzz/fuzz_guidepage.cpp -Iclient client/net/HttpText.cpp client/net/ServerAddress.cpp
build fuzz_messaging fuzz/fuzz_messaging.cpp -Iclient client/messaging/{ComposerRules,FindRules,LinkMarker,LogRules,MessageBody,MessageDate,MessageRecord,MessagingLog,MessagingTexts}.cpp
build fuzz_chatmarkup fuzz/fuzz_chatmarkup.cpp -Iclient client/conference/ChatMarkup.cpp

status=0
for target in "${targets[@]}"; do
    corpus="$out/corpus/$target"
    mkdir -p "$corpus"
    echo "== running $target for ${seconds}s"
    if ! "$out/$target" "$corpus" fuzz/corpus -max_total_time="$seconds" -max_len=65536 \
            -rss_limit_mb=2048 -artifact_prefix="$out/artifacts/$target-" \
            -print_final_stats=1 2>"$out/$target.log"; then
        status=1
        echo "!! $target found a failure; see $out/$target.log and $out/artifacts/"
        tail -40 "$out/$target.log"
    fi
    grep -E '^stat::number_of_executed_units|^stat::peak_rss_mb|cov:' "$out/$target.log" | tail -3 || true
done
exit $status
