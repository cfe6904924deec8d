/*
 * Keeps named numeric constants as fixed-size records keyed by name, through a CStoreFile. Decode
 * and Define share one record layout: the name from offset 0, the value as a double at 21 and the
 * comment at 29, so the two must change together. Define checks every field before anything is
 * written, while lookup, listing and removal go straight to the file.
 */
#include "kestomir/math/ConstantStore.h"

#include <array>
#include <cmath>

#include "StoreFile.h"

namespace kestomir::math {

namespace {

SMathConstant Decode(std::span<const std::uint8_t> r) {
    return {GetText(r, 0, kStoreNameField), GetDouble(r, 21), GetText(r, 29, 256)};
}

}  // namespace

// The data and index file names and the record size are fixed here; Open only supplies the folder.
CMathConstantStore::CMathConstantStore()
    : file_(std::make_unique<CStoreFile>("MATHCONS.DAT", "MATHCONS.IDX", kRecordSize)) {}
CMathConstantStore::~CMathConstantStore() = default;

bool CMathConstantStore::Open(const std::filesystem::path& folder, std::string* error) {
    return file_->Open(folder, error);
}

std::optional<SMathConstant> CMathConstantStore::Find(const std::string& name) const {
    const std::optional<std::size_t> k = file_->Find(name);
    if (!k) return std::nullopt;
    return Decode(file_->Record(*k));
}

std::vector<SMathConstant> CMathConstantStore::List() const {
    std::vector<SMathConstant> out;
    for (std::span<const std::uint8_t> r : file_->Records()) out.push_back(Decode(r));
    return out;
}

bool CMathConstantStore::Define(const SMathConstant& c, std::string* error) {
    std::string problem = CheckStoreName(c.name);
    // A quoted name in a formula ends at the next double quote, so a constant cannot hold one.
    if (problem.empty() && c.name.find('"') != std::string::npos)
        problem = "A name cannot hold a double quote";
    // NaN and infinities are refused, so a constant cannot bring a non-finite value into a
    // formula.
    if (problem.empty() && !std::isfinite(c.value)) problem = "A constant's value must be a finite number";
    // The comment slot is 256 bytes; at most 255 characters are accepted.
    if (problem.empty() && c.comment.size() > 255) problem = "The comment is longer than 255 characters";
    if (!problem.empty()) {
        if (error) *error = problem;
        return false;
    }
    // Zero-filled, so any byte the Put calls do not write stays zero.
    std::array<std::uint8_t, kRecordSize> r{};
    PutText(r, 0, kStoreNameField, c.name);
    PutDouble(r, 21, c.value);
    PutText(r, 29, 256, c.comment);
    // The name is the key, the same one Find and Remove use, so defining an existing name goes to
    // the store under that key.
    return file_->Put(c.name, r, error);
}

bool CMathConstantStore::Remove(const std::string& name, std::string* error) {
    return file_->Remove(name, error);
}

}  // namespace kestomir::math
