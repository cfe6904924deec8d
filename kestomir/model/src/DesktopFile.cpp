/*
 * Encodes and decodes the desktop file. For each chart kind, in enum order, it holds a count and
 * then that kind's documents. Each document has its frame layout, title, window rectangles and
 * parallel flag, followed by either history values or histogram settings and loaded laps. Decoding
 * bounds every count by the bytes left, rejects flags other than 0 or 1 and rejects trailing
 * bytes. It fills the caller's list only when the whole file has decoded, and files are read and
 * written whole through common.
 */
#include "kestomir/model/DesktopFile.h"

#include "common/Archive.h"
#include "common/SafeFile.h"

namespace kestomir::model {

namespace {

// Load refuses a larger file before decoding it.
constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;
constexpr std::size_t kMaxText = 4096;
// Fewest bytes of the records below, so counts are bounded by what the file can hold.
constexpr std::size_t kMinFrame = 1 + 4 + 1 + 4 + 8 + 8 + 1 + 1 + 8 + 8 + 16;
constexpr std::size_t kMinDocument = 4 + 4 + 1 + 4 + 4;
// The four int16 sides of a window.
constexpr std::size_t kMinWindow = 8;
constexpr std::size_t kMinLap = 1 + 4 + 4;

// Counts in these files are int32; a negative one is damage.
std::uint32_t ReadInt32Count(common::CArchive& in, std::size_t minElement, const char* what) {
    const std::int32_t n = in.ReadI32();
    if (!in.Ok()) return 0;
    // Dividing Remaining, rather than multiplying n, cannot overflow: with 100 bytes left and
    // 9-byte laps, 11 is the most accepted and 12 fails.
    if (n < 0 || static_cast<std::size_t>(n) > in.Remaining() / minElement) {
        in.Fail(std::string("The number of ") + what + " (" + std::to_string(n) +
                ") does not fit in the file");
        // Returning 0 makes the caller's loop run no times.
        return 0;
    }
    return static_cast<std::uint32_t>(n);
}

// We only ever write 0 or 1; any other byte is damage, so what decodes also encodes to the same bytes.
bool ReadFlag(common::CArchive& in, const char* what) {
    const std::uint8_t v = in.ReadU8();
    if (in.Ok() && v > 1)
        in.Fail(std::string("The ") + what + " flag (" + std::to_string(v) + ") is not 0 or 1");
    return v == 1;
}

void WriteTest(common::CArchive& out, const SDesktopHistogramTest& test) {
    out.WriteU8(test.on ? 1 : 0);
    out.WriteFloat(test.value);
}

void ReadTest(common::CArchive& in, SDesktopHistogramTest& test, const char* what) {
    test.on = ReadFlag(in, what);
    test.value = in.ReadFloat();
}

void WriteLaps(common::CArchive& out, const std::vector<SLoadedLap>& laps) {
    out.WriteI32(static_cast<std::int32_t>(laps.size()));
    for (const SLoadedLap& lap : laps) {
        out.WriteString(lap.basePath);
        out.WriteI32(lap.lapId);
        out.WriteI32(static_cast<std::int32_t>(lap.channels.size()));
        for (const std::string& c : lap.channels) out.WriteString(c);
    }
}

void ReadLaps(common::CArchive& in, std::vector<SLoadedLap>& laps) {
    const std::uint32_t n = ReadInt32Count(in, kMinLap, "loaded laps");
    // in.Ok() in the condition stops at the first failed read instead of running out the count.
    for (std::uint32_t i = 0; i < n && in.Ok(); ++i) {
        SLoadedLap lap;
        lap.basePath = in.ReadString(kMaxText);
        lap.lapId = in.ReadI32();
        // Channel names are bounded at one byte each.
        const std::uint32_t channels = ReadInt32Count(in, 1, "channels of a loaded lap");
        for (std::uint32_t c = 0; c < channels && in.Ok(); ++c)
            lap.channels.push_back(in.ReadString(kMaxText));
        laps.push_back(std::move(lap));
    }
}

}  // namespace

void CDesktopFile::WriteFrames(common::CArchive& out, std::int32_t mode,
                               const std::vector<SFrameRecord>& frames) {
    // The count precedes the mode, and ReadFrames reads them in that order.
    out.WriteI32(static_cast<std::int32_t>(frames.size()));
    out.WriteI32(mode);
    for (const SFrameRecord& f : frames) {
        out.WriteString(f.key);
        out.WriteI32(f.index);
        out.WriteU8(f.visible);
        out.WriteI32(f.channelCount);
        out.WriteDouble(f.topValue);
        out.WriteDouble(f.bottomValue);
        out.WriteU8(f.flag);
        out.WriteString(f.group);
        out.WriteDouble(f.topPercent);
        out.WriteDouble(f.bottomPercent);
        for (const std::int32_t v : f.rect) out.WriteI32(v);
    }
}

bool CDesktopFile::ReadFrames(common::CArchive& in, std::int32_t& mode, std::vector<SFrameRecord>& frames) {
    const std::int32_t count = in.ReadI32();
    mode = in.ReadI32();
    if (!in.Ok()) return false;
    // The count is checked only after the mode is read, so the bound uses the bytes that follow
    // the mode.
    if (count < 0 || static_cast<std::size_t>(count) > in.Remaining() / kMinFrame) {
        in.Fail("The number of frames (" + std::to_string(count) + ") does not fit in the file");
        return false;
    }
    for (std::int32_t i = 0; i < count && in.Ok(); ++i) {
        SFrameRecord f;
        f.key = in.ReadString(kMaxText);
        f.index = in.ReadI32();
        f.visible = in.ReadU8();
        f.channelCount = in.ReadI32();  // written for the record; the frame's own channels say how many
        f.topValue = in.ReadDouble();
        f.bottomValue = in.ReadDouble();
        f.flag = in.ReadU8();
        f.group = in.ReadString(kMaxText);
        f.topPercent = in.ReadDouble();
        f.bottomPercent = in.ReadDouble();
        for (std::int32_t& v : f.rect) v = in.ReadI32();
        frames.push_back(std::move(f));
    }
    return in.Ok();
}

void CDesktopFile::WriteHistogram(common::CArchive& out, const SDesktopHistogram& histogram) {
    out.WriteDouble(histogram.bottom);
    out.WriteDouble(histogram.top);
    out.WriteU16(histogram.bars);
    out.WriteU8(histogram.conditioned ? 1 : 0);
    out.WriteString(histogram.conditionChannel);
    out.WriteU8(histogram.differential ? 1 : 0);
    // The four tests are written in a fixed order, which ReadHistogram repeats.
    for (const SDesktopHistogramTest* t :
         {&histogram.greater, &histogram.less, &histogram.equal, &histogram.notEqual})
        WriteTest(out, *t);
}

bool CDesktopFile::ReadHistogram(common::CArchive& in, SDesktopHistogram& histogram) {
    histogram.bottom = in.ReadDouble();
    histogram.top = in.ReadDouble();
    histogram.bars = in.ReadU16();
    histogram.conditioned = ReadFlag(in, "conditioned");
    histogram.conditionChannel = in.ReadString(kMaxText);
    histogram.differential = ReadFlag(in, "differential");
    ReadTest(in, histogram.greater, "greater test");
    ReadTest(in, histogram.less, "less test");
    ReadTest(in, histogram.equal, "equal test");
    ReadTest(in, histogram.notEqual, "not-equal test");
    // Returns the archive's state, so a failure anywhere in the histogram shows here.
    return in.Ok();
}

std::vector<std::uint8_t> CDesktopFile::Encode(const std::vector<SDesktopDocument>& documents) {
    common::CArchive out;
    // Every kind gets a count, zero included, so the decoder always reads kChartKindCount counts;
    // documents come out grouped by kind and keep their order within each kind.
    for (int k = 0; k < kChartKindCount; ++k) {
        const auto kind = static_cast<EChartKind>(k);
        std::int32_t n = 0;
        for (const auto& d : documents) n += d.kind == kind ? 1 : 0;
        out.WriteI32(n);
        for (const SDesktopDocument& d : documents) {
            if (d.kind != kind) continue;
            WriteFrames(out, d.layoutMode, d.frames);
            out.WriteString(d.title);
            out.WriteI32(static_cast<std::int32_t>(d.windows.size()));
            for (const SWindowRect& r : d.windows) {
                out.WriteI16(r.left);
                out.WriteI16(r.top);
                out.WriteI16(r.right);
                out.WriteI16(r.bottom);
            }
            // parallel is written as an int32 and read back as true only when it equals 1.
            out.WriteI32(d.parallel ? 1 : 0);
            // History charts store only their history values; other kinds store their loaded laps,
            // preceded by the histogram settings for histograms.
            if (kind == EChartKind::TimeHistory || kind == EChartKind::SpaceHistory) {
                for (const std::int32_t v : d.history) out.WriteI32(v);
            } else {
                if (kind == EChartKind::Histogram) WriteHistogram(out, d.histogram);
                WriteLaps(out, d.laps);
            }
        }
    }
    return out.Bytes();
}

bool CDesktopFile::Decode(std::span<const std::uint8_t> bytes, std::vector<SDesktopDocument>& documents,
                          std::string* error) {
    // Cleared first and filled only at the end, so on failure the caller gets an empty list.
    documents.clear();
    common::CArchive in(bytes);
    std::vector<SDesktopDocument> read;
    for (int k = 0; k < kChartKindCount && in.Ok(); ++k) {
        const auto kind = static_cast<EChartKind>(k);
        const std::uint32_t n = ReadInt32Count(in, kMinDocument, "documents");
        for (std::uint32_t i = 0; i < n && in.Ok(); ++i) {
            SDesktopDocument d;
            d.kind = kind;
            // ReadFrames has already failed the archive, so the break and the outer in.Ok() end
            // decoding.
            if (!ReadFrames(in, d.layoutMode, d.frames)) break;
            d.title = in.ReadString(kMaxText);
            const std::uint32_t windows = ReadInt32Count(in, kMinWindow, "windows");
            for (std::uint32_t w = 0; w < windows && in.Ok(); ++w) {
                SWindowRect r;
                r.left = in.ReadI16();
                r.top = in.ReadI16();
                r.right = in.ReadI16();
                r.bottom = in.ReadI16();
                d.windows.push_back(r);
            }
            d.parallel = in.ReadI32() == 1;
            if (kind == EChartKind::TimeHistory || kind == EChartKind::SpaceHistory) {
                for (std::int32_t& v : d.history) v = in.ReadI32();
            } else {
                if (kind == EChartKind::Histogram && !ReadHistogram(in, d.histogram)) break;
                ReadLaps(in, d.laps);
            }
            read.push_back(std::move(d));
        }
    }
    // Bytes after the last kind's documents are damage: the file must end with the last document.
    if (in.Ok() && !in.AtEnd()) in.Fail(std::to_string(in.Remaining()) + " bytes follow the last document");
    if (!in.Ok()) {
        if (error) *error = in.Error();
        return false;
    }
    documents = std::move(read);
    return true;
}

bool CDesktopFile::Save(const std::filesystem::path& path, const std::vector<SDesktopDocument>& documents,
                        std::string* error) {
    return common::WriteFileAtomically(path, Encode(documents), error);
}

bool CDesktopFile::Load(const std::filesystem::path& path, std::vector<SDesktopDocument>& documents,
                        std::string* error) {
    std::vector<std::uint8_t> bytes;
    // A file that cannot be read, or is over kMaxFileBytes, fails before Decode.
    if (!common::ReadWholeFile(path, bytes, kMaxFileBytes, error)) return false;
    return Decode(bytes, documents, error);
}

}  // namespace kestomir::model
