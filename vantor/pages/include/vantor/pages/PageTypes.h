#pragma once
// Small shared vocabulary of the page framework: page classes, control kinds, control limits and IDs.
#include <cstddef>
#include <string>

namespace vantor::pages {

// What a page-tree item opens.
enum class EPageClass { None, Map, Variables, Gauges, Scope, Settings };

// The two page slots: at most one calibration page (map or variables) and one live page (gauges or scope).
enum class ESlot { None, Calibration, Live };

inline ESlot SlotOf(EPageClass pageClass) {
    switch (pageClass) {
        case EPageClass::Map:
        case EPageClass::Variables:
            return ESlot::Calibration;
        case EPageClass::Gauges:
        case EPageClass::Scope:
            return ESlot::Live;
        default:
            return ESlot::None;
    }
}

// Script controls. Each kind has its own index counter; labels and text lines share one.
enum class EControlKind { Label, ValueField, Button, TextField, DropDown };

// NewButton styles (VN_BUTTON, VN_RADIO, VN_CHECK).
enum class EButtonStyle { Push = 0, Radio = 1, Check = 2 };

inline constexpr int kMaxValueFields = 80;
inline constexpr int kMaxButtons = 80;
inline constexpr int kMaxTextFields = 80;
inline constexpr int kMaxDropDowns = 80;
inline constexpr int kMaxLabels = 240;
// What a page keeps of a script's texts lives outside the script's memory bound, so it has bounds
// of its own: each text (names, captions, field texts, help texts) is kept to its first 64 KiB, a
// list item's text to 512 characters (the field a values file holds) and a list to 4096 items.
inline constexpr std::size_t kMaxControlTextBytes = 64u * 1024u;
inline constexpr std::size_t kMaxDropDownItemBytes = 512;
inline constexpr std::size_t kMaxDropDownItems = 4096;

// Window IDs: a control's ID is its kind's base plus its index. Button clicks are mapped back through it.
inline constexpr int kValueFieldBaseId = 648;
inline constexpr int kLabelBaseId = 904;
inline constexpr int kButtonBaseId = 1160;
inline constexpr int kTextFieldBaseId = 1416;
inline constexpr int kDropDownBaseId = 1672;

// NewVariable with this initial value makes a read-only live-value field.
inline constexpr double kLiveValueMarker = 12.34;

// Number display types (NT_*).
inline constexpr int kNtReal = 0;
inline constexpr int kNtInteger = 1;
inline constexpr int kNtDouble = 2;
inline constexpr int kNtHex = 3;
inline constexpr int kNtBinary = 4;
inline constexpr int kNtDec1 = 5;
inline constexpr int kNtDec2 = 6;
inline constexpr int kNtDec3 = 7;

struct SRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int Right() const { return x + width; }
    int Bottom() const { return y + height; }
    bool operator==(const SRect&) const = default;
};

// Tree texts and captions the program shows.
inline constexpr const char* kRecentPagesText = "Recent Pages";
inline constexpr const char* kCalibrationText = "Calibration";
inline constexpr const char* kGaugesText = "Gauges";
inline constexpr const char* kScopeText = "Scope";
inline constexpr const char* kConfigText = "Config";
inline constexpr const char* kVariablesText = "Variables";

}  // namespace vantor::pages
