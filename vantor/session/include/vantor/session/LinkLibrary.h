#pragma once
// A shared library loaded at run time and looked up by plain export names, so any
// library with the same exports can stand in for the link library.
#include <memory>
#include <string>

namespace vantor::session {

// The platform's shared-library suffix, for the file dialog's filter.
#if defined(_WIN32)
inline constexpr const char* kSharedLibrarySuffix = "dll";
#elif defined(__APPLE__)
inline constexpr const char* kSharedLibrarySuffix = "dylib";
#else
inline constexpr const char* kSharedLibrarySuffix = "so";
#endif

// The module stays loaded while this object or any holder of Module() keeps it, so the
// entry points handed on with the module never outlive the code they point into.
class CLinkLibrary {
  public:
    CLinkLibrary() = default;
    CLinkLibrary(const CLinkLibrary&) = delete;
    CLinkLibrary& operator=(const CLinkLibrary&) = delete;

    // Drops what was loaded before, then loads path. False (and nothing loaded) on failure;
    // ErrorText() then says why.
    bool Load(const std::string& path);
    // Drops this object's hold on the module.
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    const std::string& Path() const { return path_; }
    const std::string& ErrorText() const { return error_; }

    // Address of an exported name, or nullptr when the library lacks it (or none is loaded).
    void* Symbol(const char* name) const;
    // A shared hold on the loaded module (empty when none is loaded).
    std::shared_ptr<void> Module() const { return handle_; }

  private:
    std::shared_ptr<void> handle_;
    std::string path_;
    std::string error_;
};

}  // namespace vantor::session
