#include "kestomir/histogram/LapChannelLoader.h"

#include <algorithm>
#include <map>

#include "kestomir/histogram/XYPicture.h"

namespace kestomir::histogram {

using recording::CDataFile;
using recording::CLapData;

CMathStores::CMathStores(const std::filesystem::path& folder) : names_(functions_, constants_) {
    // A store that cannot be read leaves formulas with numbers and channels only; the message about the
    // missing function comes when one is used.
    if (!folder.empty()) {
        functions_.Open(folder);
        constants_.Open(folder);
    }
}

namespace {

// Recorded channels of one lap, each loaded once per evaluation.
class CLapSource final : public math::IChannelSource {
  public:
    CLapSource(CDataFile& file, int lapId, std::size_t length)
        : file_(file), lapId_(lapId), length_(length) {}
    std::size_t LapLength() const override { return length_; }
    std::optional<std::span<const float>> Channel(const std::string& longName) override {
        auto found = loaded_.find(longName);
        if (found == loaded_.end()) {
            std::unique_ptr<CLapData> lap = file_.LoadLapChannelByName(lapId_, longName);
            if (!lap) return std::nullopt;
            found = loaded_.emplace(longName, std::move(lap)).first;
        }
        const CLapData& lap = *found->second;
        return std::span<const float>(lap.values.data(), std::min(lap.Count(), length_));
    }

  private:
    CDataFile& file_;
    int lapId_;
    std::size_t length_;
    std::map<std::string, std::unique_ptr<CLapData>> loaded_;
};

}  // namespace

std::string LoadNameFor(CDataFile& file, const std::string& typed) {
    if (typed.empty() || typed.front() == '@' || typed.front() == '#') return typed;
    if (file.LoadChannelTable() && file.GetChannelIndexByLongName(typed) >= 0) return typed;
    return LooksLikeFormula(typed) ? "#" + typed : typed;
}

std::unique_ptr<CLapData> LoadLapChannel(CDataFile& file, int lapId, const std::string& name,
                                         const math::CMathNames& names, std::string* error) {
    auto fail = [&](const std::string& message) -> std::unique_ptr<CLapData> {
        if (error != nullptr) *error = message;
        return nullptr;
    };
    if (name.empty()) return fail("No channel name given");
    if (name.front() != '@' && name.front() != '#') {
        std::unique_ptr<CLapData> lap = file.LoadLapChannelByName(lapId, name);
        if (!lap) return fail(file.LastError().empty() ? "Cannot load " + name : file.LastError());
        return lap;
    }
    std::unique_ptr<CLapData> lap = file.CreateEmptyLapData(lapId);
    if (!lap) return fail(file.LastError().empty() ? "Cannot load " + name : file.LastError());
    CLapSource source(file, lapId, lap->Count());
    math::CSandBox box(names, source);
    const std::string body = name.substr(1);
    std::optional<math::SMathChannel> result =
        name.front() == '@' ? box.LoadFunction(body) : box.LoadInline(body);
    if (!result) return fail(box.Error());
    const std::size_t n = std::min(result->values.size(), lap->values.size());
    std::copy_n(result->values.begin(), n, lap->values.begin());
    lap->SetKey(result->key);
    lap->descriptor.id = lap->key;
    lap->descriptor.longName = name;
    lap->descriptor.unit = result->unit;
    lap->descriptor.decimals = result->decimals;
    lap->descriptor.rate = 100;
    lap->descriptor.min = static_cast<float>(result->minimum);
    lap->descriptor.max = static_cast<float>(result->maximum);
    lap->minimum = lap->descriptor.min;
    lap->maximum = lap->descriptor.max;
    return lap;
}

}  // namespace kestomir::histogram
