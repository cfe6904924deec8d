#include "kestomir/app/SingleInstance.h"

#include <unistd.h>

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

namespace kestomir::app {

namespace {

// A hand-over is one line of at most this many bytes: a path.
constexpr qint64 kMaxLine = 8192;

}  // namespace

CSingleInstance::CSingleInstance(QString serverName) : name_(std::move(serverName)) {}

CSingleInstance::~CSingleInstance() {
    if (server_) server_->close();
}

QString CSingleInstance::ServerNameForUser() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder + "/" + kMainWindowClass + "-" + QString::number(::getuid());
}

CSingleInstance::ERole CSingleInstance::Start(const QString& file, int timeoutMs) {
    {
        QLocalSocket socket;
        socket.connectToServer(name_);
        if (socket.waitForConnected(timeoutMs)) {
            socket.write(file.toUtf8().left(kMaxLine - 1) + "\n");
            socket.waitForBytesWritten(timeoutMs);
            // The first copy answers once it has taken the file; a copy that hangs still counts as running.
            socket.waitForReadyRead(timeoutMs);
            return ERole::HandedOver;
        }
    }
    // Nobody answers: a socket file left by a copy that died is removed before listening.
    QLocalServer::removeServer(name_);
    server_ = std::make_unique<QLocalServer>();
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(name_)) {
        server_.reset();
        return ERole::Failed;
    }
    QObject::connect(server_.get(), &QLocalServer::newConnection, [this] { Accept(); });
    return ERole::Primary;
}

void CSingleInstance::Accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        QObject::connect(socket, &QLocalSocket::readyRead, socket, [this, socket] {
            if (!socket->canReadLine()) {
                // A peer that never ends its line is not a copy of this program.
                if (socket->bytesAvailable() > kMaxLine) socket->abort();
                return;
            }
            const QString file = QString::fromUtf8(socket->readLine(kMaxLine)).trimmed();
            socket->write("ok\n");
            socket->flush();
            socket->disconnectFromServer();
            if (onHandOver) onHandOver(file);
        });
    }
}

}  // namespace kestomir::app
