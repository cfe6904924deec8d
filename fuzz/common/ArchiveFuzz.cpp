// Reads an archive as a reader of stored objects would: the first byte picks the order of reads, so the
// fuzzer reaches texts, counts, numbers and object records in any sequence.
#include <cstddef>
#include <cstdint>
#include <span>

#include "common/Archive.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t plan = data[0];
    common::CArchive in(std::span<const std::uint8_t>(data + 1, size - 1));
    for (int step = 0; step < 256 && in.Ok() && !in.AtEnd(); ++step) {
        switch ((plan >> (step % 4 * 2)) & 3) {
            case 0:
                in.ReadString(1024);
                break;
            case 1: {
                const std::uint32_t n = in.ReadCount(2, 10000);
                for (std::uint32_t i = 0; i < n && in.Ok(); ++i) in.ReadU16();
                break;
            }
            case 2:
                in.ReadObjectStart();
                break;
            default:
                in.ReadDouble();
                break;
        }
    }
    return 0;
}
