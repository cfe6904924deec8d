#pragma once
// One copy of the program per user session. The first copy listens on a local socket named after the main
// window class; a second copy connects, hands over its command-line file (possibly empty), waits for the
// first copy's acknowledgement and ends. The first copy is told through onHandOver and comes to the front.
#include <QString>
#include <functional>
#include <memory>

class QLocalServer;

namespace kestomir::app {

inline constexpr const char* kMainWindowClass = "KestomirMainWndClass";

class CSingleInstance {
  public:
    enum class ERole { Primary, HandedOver, Failed };

    // serverName: a full socket path, or a plain name for the default folder. ServerNameForUser gives the
    // program's, in the runtime folder.
    explicit CSingleInstance(QString serverName);
    ~CSingleInstance();
    CSingleInstance(const CSingleInstance&) = delete;
    CSingleInstance& operator=(const CSingleInstance&) = delete;

    static QString ServerNameForUser();
    // Becomes the first copy, or hands file to the running one. timeoutMs bounds each wait.
    ERole Start(const QString& file, int timeoutMs = 3000);
    // Called in the first copy for each hand-over, with the second copy's file.
    std::function<void(const QString& file)> onHandOver;

  private:
    void Accept();

    QString name_;
    std::unique_ptr<QLocalServer> server_;
};

}  // namespace kestomir::app
