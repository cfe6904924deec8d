/*
 * Records host calls instead of showing anything: GoOffline counts calls and link stops, and the
 * modal-box setters change state only while a box is open.
 */
#include "vantor/ecu/HostWindow.h"

namespace vantor::ecu {

void CHeadlessHost::GoOffline(bool stopLink) {
    ++goOfflineCount;
    if (stopLink) {
        ++stopLinkCount;
        if (onStopLink) onStopLink();
    }
    online = false;
}

void CHeadlessHost::ModalBoxShow(bool show) {
    if (modalBoxOpen) modalBoxVisible = show;
}

void CHeadlessHost::ModalBoxTitle(const std::string& title) {
    if (modalBoxOpen) modalBoxTitle = title;
}

void CHeadlessHost::ModalBoxText(const std::string& text) {
    if (modalBoxOpen) modalBoxText = text;
}

}  // namespace vantor::ecu
