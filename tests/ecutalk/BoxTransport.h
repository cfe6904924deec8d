#pragma once
// A transport whose ports are in-process simulator boxes on a fake clock. Every byte written is
// kept per port, so tests assert on exactly what went on the wire. A box that is unplugged (its
// unplug fault) behaves as a pulled-out adapter does: its port does not open, and a handle opened
// before the unplug stays dead (writes fail, reads bring nothing) even once the box is back.
#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "FakeClock.h"
#include "ITransport.h"
#include "ecusim/Box.h"

namespace ecutalk::test {

class CBoxTransport final : public ITransport {
  public:
    explicit CBoxTransport(CFakeClock& clock) : clock_(clock) {}

    // A port with a box behind it (nullptr: a port that opens and never answers).
    void AddPort(const std::string& name, ecusim::CBox* box, bool listed = true) {
        ports_[name] = box;
        if (listed) listed_.push_back(name);
        if (box != nullptr) box->SetClock([this] { return clock_.Now(); });
    }
    // The machine's port list, in order.
    void SetListed(std::vector<std::string> names) { listed_ = std::move(names); }
    void SetUnopenable(const std::string& name) { unopenable_.push_back(name); }
    void FailWrites(bool fail) { failWrites_ = fail; }

    bool Open(const std::string& portName, std::uint32_t bitRate) override {
        ++openCount;
        const auto port = ports_.find(portName);
        if (std::find(unopenable_.begin(), unopenable_.end(), portName) != unopenable_.end() ||
            port == ports_.end() ||
            (port->second != nullptr && (port->second->Unplugged() || port->second->Vanished()))) {
            lastError_ = 2;
            return false;
        }
        open_ = portName;
        openedAtUnplugs_ = port->second != nullptr ? port->second->Unplugs() : 0;
        lastBitRate = bitRate;
        pending_.clear();
        return true;
    }
    void Close() override {
        open_.clear();
        pending_.clear();
    }
    bool IsOpen() const override { return !open_.empty(); }
    bool Write(std::string_view bytes, int) override {
        if (!IsOpen()) return false;
        if (Dead()) {
            lastError_ = 5;  // an I/O error, as a device that has gone reports it
            return false;
        }
        if (failWrites_) {
            lastError_ = 1460;
            return false;
        }
        wire[open_] += std::string(bytes);
        if (ecusim::CBox* box = ports_[open_]) box->Receive(bytes);
        return true;
    }
    std::size_t Read(char* buffer, std::size_t capacity, int timeoutMs) override {
        if (!IsOpen()) return 0;
        ecusim::CBox* box = ports_[open_];
        if (Dead()) {
            // What the real port does on a dead device: fail, after the rest of the wait.
            clock_.Advance(std::chrono::milliseconds(std::max(timeoutMs, 0)));
            return 0;
        }
        if (pending_.empty() && box != nullptr) {
            pending_ = box->TakeOutput();
            if (pending_.empty() && timeoutMs > 0) {
                const auto deadline = clock_.Now() + std::chrono::milliseconds(timeoutMs);
                const auto due = box->NextDueTime();
                if (due && *due <= deadline) {
                    clock_.AdvanceTo(*due);
                    pending_ = box->TakeOutput();
                }
            }
        }
        if (pending_.empty()) {
            clock_.Advance(std::chrono::milliseconds(std::max(timeoutMs, 0)));
            return 0;
        }
        const std::size_t n = std::min(capacity, pending_.size());
        std::copy_n(pending_.data(), n, buffer);
        pending_.erase(0, n);
        return n;
    }
    bool SetSoftwareFlowControl(bool on) override {
        if (!IsOpen()) return false;
        flowControlChanges.push_back({on, Lines(open_).size()});
        return true;
    }
    std::vector<std::string> ListPorts() const override { return listed_; }
    std::uint32_t LastError() const override { return lastError_; }

    // Bytes written to a port, split into lines at carriage returns (the text before each).
    std::vector<std::string> Lines(const std::string& port) const {
        std::vector<std::string> out;
        auto it = wire.find(port);
        if (it == wire.end()) return out;
        std::string cur;
        for (char c : it->second) {
            if (c == '\r') {
                out.push_back(cur);
                cur.clear();
            } else {
                cur.push_back(c);
            }
        }
        if (!cur.empty()) out.push_back(cur);
        return out;
    }

    std::map<std::string, std::string> wire;
    // Each change of XON/XOFF: on or off, and how many lines had been written to the port by then.
    struct SFlowControlChange {
        bool on = true;
        std::size_t linesBefore = 0;
    };
    std::vector<SFlowControlChange> flowControlChanges;
    int openCount = 0;
    std::uint32_t lastBitRate = 0;

  private:
    bool Dead() const {
        const auto port = ports_.find(open_);
        const ecusim::CBox* box = port != ports_.end() ? port->second : nullptr;
        // A vanished box is a program that closed its port: the line is as dead as an unplugged one.
        return box != nullptr && (box->Unplugged() || box->Vanished() || box->Unplugs() != openedAtUnplugs_);
    }

    CFakeClock& clock_;
    std::map<std::string, ecusim::CBox*> ports_;
    std::vector<std::string> listed_;
    std::vector<std::string> unopenable_;
    std::string open_;
    std::string pending_;
    bool failWrites_ = false;
    std::uint32_t openedAtUnplugs_ = 0;
    std::uint32_t lastError_ = 0;
};

}  // namespace ecutalk::test
