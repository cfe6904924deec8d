// Calibration image loading and access: the input is a file loaded as a .cal or .bin image with
// a file base pointer, then a few accesses driven by the first bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "common/SettingsStore.h"
#include "common/UserInteraction.h"
#include "vantor/ecu/Interface.h"

namespace {

std::filesystem::path Folder() {
    // The folder is named by process id and created once, on the first call; every later run
    // rewrites the image inside it.
    static const std::filesystem::path folder = [] {
        auto f = std::filesystem::temp_directory_path() / ("vantor-fuzz-image-" + std::to_string(::getpid()));
        std::filesystem::create_directories(f);
        return f;
    }();
    return folder;
}

// Reads up to the given number of bytes as a big-endian number, moving the data pointer and
// shrinking the size. With 0x12 0x34 and two bytes asked it gives 0x1234, and with only 0x12 left
// it gives 0x12.
std::uint32_t Take(const std::uint8_t*& data, std::size_t& size, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes && size > 0; ++i, ++data, --size) value = value << 8 | *data;
    return value;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    common::CMemorySettingsStore settings;
    common::CScriptedInteraction ui;
    vantor::ecu::CHeadlessHost host;
    vantor::ecu::CInterface iface(settings, ui, host);
    iface.SetSleepFunction([](int) {});

    // Bit 0 of the flags picks the byte order, bit 1 the file's extension and bit 2 the loader.
    const std::uint32_t flags = Take(data, size, 1);
    iface.SetFileBasePtr(Take(data, size, 2));  // a base pointer within 64 KiB
    iface.SetEndian(flags & 1);
    const std::uint32_t accessSeed = Take(data, size, 4);

    // Whatever follows the first seven bytes becomes the image file.
    const std::filesystem::path path = Folder() / ((flags & 2) != 0 ? "image.bin" : "image.cal");
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    const bool loaded = (flags & 4) != 0 ? iface.LoadImageOrBinary(path.string())
                                         : iface.LoadImage(path.string(), vantor::ecu::kDefaultSaveCalLength);
    if (loaded) {
        // A loaded image must reach at least the base pointer plus the whole file.
        if (iface.ImageLength() < size + iface.FileBasePtr())
            __builtin_trap();  // nothing of the file is lost
        const std::uint32_t length = iface.ImageLength();
        // Addresses run up to 8 past the image's end, so accesses at and beyond the end are tried:
        // length 100 and seed 250 give 250 % 108 = 34. A zero length leaves the seed unreduced.
        const std::uint32_t a = length != 0 ? accessSeed % (length + 8) : accessSeed;
        volatile std::uint32_t sink = iface.GetByte(a) + iface.GetWord(a) + iface.GetDWord(a);
        (void)sink;
        std::vector<std::uint8_t> block(64);
        // The block read is written back to the same address, then a double word is written over
        // its start.
        iface.GetBlock(a, block.data(), static_cast<std::uint32_t>(block.size()));
        iface.SetBlock(a, block.data(), static_cast<std::uint32_t>(block.size()));
        iface.SetDWord(a, accessSeed);
    }
    return 0;
}
