/*
 * Wraps Qt's TCP sockets in an event model with Windows error numbers: Qt signals enter through
 * lambdas and leave as the On... callbacks. On the client, active_ covers an attempt or an open
 * connection and connected_ only the latter. The server owns its clients in a list, and being in
 * that list decides whether a client pointer may still be used. Arriving bytes pass through
 * RunReadEvent, which may queue another read with Later; the alive_ token cancels that read once
 * the component is gone.
 */
#include "platform/net/ScktComp.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <algorithm>

namespace net {

// No result is 0, so an error on an open connection closes it unless the error handler sets the
// code to 0.
int WinSockError(int qtSocketError)
{
    switch (QAbstractSocket::SocketError(qtSocketError)) {
        case QAbstractSocket::ConnectionRefusedError:
            return WSAECONNREFUSED;
        case QAbstractSocket::RemoteHostClosedError:
            return WSAECONNRESET;
        case QAbstractSocket::HostNotFoundError:
            return WSAHOST_NOT_FOUND;
        case QAbstractSocket::SocketAccessError:
            return WSAEACCES;
        case QAbstractSocket::SocketResourceError:
            return WSAENOBUFS;
        case QAbstractSocket::SocketTimeoutError:
            return WSAETIMEDOUT;
        case QAbstractSocket::NetworkError:
            return WSAENETUNREACH;
        case QAbstractSocket::AddressInUseError:
            return WSAEADDRINUSE;
        case QAbstractSocket::SocketAddressNotAvailableError:
            return WSAEADDRNOTAVAIL;
        default:
            return WSAEGENERIC;
    }
}

namespace {

QString Latin1(const AnsiString& text)
{
    // Latin-1 turns each byte into one character, so bytes above 0x7F are not read as UTF-8
    // sequences.
    return QString::fromLatin1(text.data(), qsizetype(text.size()));
}

// Runs fn on the next turn of the event loop unless the component has gone by then.
void Later(const std::shared_ptr<bool>& alive, std::function<void()> fn)
{
    // The token must be weak: a shared copy held by the timer would itself keep the flag alive,
    // and the check below would always pass.
    std::weak_ptr<bool> token = alive;
    QTimer::singleShot(0, [token, fn = std::move(fn)] {
        if (token.lock()) fn();
    });
}

}  // namespace

bool IsListenAddress(const AnsiString& address)
{
    QHostAddress parsed;
    return address.empty() || parsed.setAddress(Latin1(address));
}

// ---- TCustomWinSocket ----

TCustomWinSocket::TCustomWinSocket(QTcpSocket* socket) : socket_(socket) {}

TCustomWinSocket::~TCustomWinSocket()
{
    // The socket may be the sender of the signal being handled: it goes on the next turn.
    socket_->disconnect();
    // abort() can emit disconnected, so the signals have to be cut before it; otherwise the
    // owner's lambda would run on an object being destroyed.
    socket_->abort();
    socket_->deleteLater();
}

bool TCustomWinSocket::Connected() const
{
    return socket_->state() == QAbstractSocket::ConnectedState;
}

int TCustomWinSocket::SendBuf(const void* buffer, int count)
{
    if (!Connected() || count < 0) return -1;
    // The count is what Qt has buffered, not what has gone out; PushToSystem tells whether the
    // buffer has emptied.
    const qint64 n = socket_->write(static_cast<const char*>(buffer), count);
    return n < 0 ? -1 : int(n);
}

bool TCustomWinSocket::PushToSystem()
{
    if (!Connected()) return false;
    // flush() writes what the system takes now and stops at the first refusal; a second round
    // takes what freed meanwhile.
    for (int round = 0; round < 2 && socket_->bytesToWrite() > 0; ++round) socket_->flush();
    // True means that the system has taken the bytes, not that the peer has received them.
    return socket_->bytesToWrite() == 0;
}

int TCustomWinSocket::SendText(const AnsiString& text)
{
    return SendBuf(text.data(), int(text.size()));
}

int TCustomWinSocket::ReceiveLength() const { return int(socket_->bytesAvailable()); }

int TCustomWinSocket::ReceiveBuf(void* buffer, int count)
{
    if (count < 0) return -1;
    const qint64 n = socket_->read(static_cast<char*>(buffer), count);
    if (n < 0) return -1;
    if (n > 0) {
        // Tells RunReadEvent that this handler makes progress, and clearing repostedUnread_ gives
        // a later handler that reads nothing its one extra event again.
        readDuringEvent_ = true;
        repostedUnread_ = false;
    }
    return int(n);
}

AnsiString TCustomWinSocket::ReceiveText()
{
    const QByteArray bytes = socket_->readAll();
    if (!bytes.isEmpty()) {
        readDuringEvent_ = true;
        repostedUnread_ = false;
    }
    return AnsiString(bytes.constData(), size_t(bytes.size()));
}

void TCustomWinSocket::RememberPeer()
{
    // Taken while connected, because Qt clears the peer address when the connection ends. An IPv4
    // peer of a dual-stack listener shows up in mapped form with a ::ffff: prefix; the conversion
    // stores it as plain dotted IPv4.
    QHostAddress address = socket_->peerAddress();
    bool v4 = false;
    const quint32 ip4 = address.toIPv4Address(&v4);
    if (v4) address = QHostAddress(ip4);
    peerAddress_ = address.toString().toStdString();
    peerPort_ = socket_->peerPort();
}

AnsiString TCustomWinSocket::RemoteAddress() const { return peerAddress_; }

int TCustomWinSocket::RemotePort() const { return peerPort_; }

// abort() drops whatever is still queued for sending; bytes that must go out need PushToSystem
// first.
void TCustomWinSocket::Close() { socket_->abort(); }

// A read event as the socket library raises it: once per arrival, and again while bytes are left
// after a handler that read some. A handler that reads nothing gets one more event for what is
// waiting, then waits for new bytes, so a handler that never reads cannot spin the loop.
// fire answers false when its handler closed the connection and took the socket with it.
static void RunReadEvent(TCustomWinSocket& socket, bool& readFlag, bool& repostedFlag,
                         const std::function<bool()>& fire, const std::function<void()>& again)
{
    // Cleared before the handler runs, so that afterwards it speaks of this event alone.
    readFlag = false;
    // After false the socket and both flag references are dangling, so nothing below may touch
    // them.
    if (!fire()) return;
    if (socket.ReceiveLength() <= 0) return;
    // Say 10 bytes arrive. A handler that takes 4 gets another event for the 6 left. One that
    // takes none gets a single repeat; if it again takes none, repostedFlag is already set and the
    // next event comes only with new bytes.
    if (readFlag) {
        again();
    } else if (!repostedFlag) {
        repostedFlag = true;
        again();
    }
}

// ---- TClientSocket ----

TClientSocket::TClientSocket(vcl::TComponent* owner)
    : vcl::TComponent(owner), qsocket_(new QTcpSocket), socket_(qsocket_)
{
    // Qt's own default is an unlimited buffer, so the limit is set before any connection can
    // deliver bytes.
    qsocket_->setReadBufferSize(readBufferSize_);
    QObject::connect(qsocket_, &QAbstractSocket::stateChanged,
                     [this](QAbstractSocket::SocketState s) {
                         if (Destroying()) return;
                         if (s == QAbstractSocket::HostLookupState && OnLookup)
                             OnLookup(this, &socket_);
                         if (s == QAbstractSocket::ConnectingState && OnConnecting)
                             OnConnecting(this, &socket_);
                     });
    QObject::connect(qsocket_, &QAbstractSocket::connected, [this] {
        // Set before OnConnect, so that a handler closing the socket at once goes down the
        // connected path and gets its OnDisconnect.
        connected_ = true;
        socket_.RememberPeer();
        if (!Destroying() && OnConnect) OnConnect(this, &socket_);
    });
    QObject::connect(qsocket_, &QAbstractSocket::disconnected, [this] {
        // A failed attempt never set connected_, so it ends without an OnDisconnect.
        if (!connected_) return;
        connected_ = false;
        active_ = false;
        if (!Destroying() && OnDisconnect) OnDisconnect(this, &socket_);
    });
    QObject::connect(qsocket_, &QAbstractSocket::errorOccurred, [this] { HandleError(); });
    QObject::connect(qsocket_, &QIODevice::readyRead, [this] { HandleRead(); });
    QObject::connect(qsocket_, &QIODevice::bytesWritten, [this] {
        if (!Destroying() && OnWrite) OnWrite(this, &socket_);
    });
}

TClientSocket::~TClientSocket()
{
    *alive_ = false;
    // Drops the only shared owner, so a read still queued by Later finds its token expired and
    // does not call into the destroyed component.
    alive_.reset();
    OnDisconnect = nullptr;
}

bool TClientSocket::Active() const { return active_; }

void TClientSocket::setReadBufferSize(int bytes)
{
    if (bytes <= 0) return;
    readBufferSize_ = bytes;
    qsocket_->setReadBufferSize(bytes);
}

void TClientSocket::setActive(bool active)
{
    // An attempt under way counts as active, so a second Open during it does nothing. A failed
    // attempt resets active_ and can be followed by a new Open.
    if (active == active_) return;
    if (active) {
        active_ = true;
        // The clamp keeps the cast from wrapping: 70000 becomes 65535 rather than 4464. The call
        // returns at once, and the outcome arrives by signal.
        qsocket_->connectToHost(Latin1(host_), quint16(std::clamp(port_, 0, 65535)));
        return;
    }
    // Cleared before abort(), so that a Close from inside OnDisconnect returns at the first test
    // instead of running this again.
    active_ = false;
    qsocket_->abort();
    // When abort() did emit disconnected, the lambda has already cleared connected_ and fired the
    // event, so the handler is not called twice.
    if (connected_) {  // abort reports no disconnection of its own in every state
        connected_ = false;
        if (!Destroying() && OnDisconnect) OnDisconnect(this, &socket_);
    }
}

void TClientSocket::HandleError()
{
    const auto error = qsocket_->error();
    // The peer closing is a disconnection, not an error.
    if (error == QAbstractSocket::RemoteHostClosedError) return;
    int code = WinSockError(int(error));
    // Before the connection stands an error belongs to the attempt, and the handler sees
    // eeConnect; afterwards it sees eeGeneral.
    const TErrorEvent kind = connected_ ? eeGeneral : eeConnect;
    if (!connected_) active_ = false;  // a failed attempt leaves the socket inactive
    if (!Destroying() && OnError) OnError(this, &socket_, kind, code);
    // connected_ is read again because the handler may have closed the socket itself. A handler
    // that sets code to 0 keeps the connection.
    if (code != 0 && connected_) setActive(false);
}

void TClientSocket::HandleRead()
{
    if (Destroying()) return;
    RunReadEvent(
        socket_, socket_.readDuringEvent_, socket_.repostedUnread_,
        [this] {
            if (OnRead) OnRead(this, &socket_);
            // True even if OnRead closed the connection: socket_ is a member of this component, so
            // Close does not destroy it.
            return true;
        },
        [this] { Later(alive_, [this] { HandleRead(); }); });
}

// ---- TServerSocket ----

TCustomWinSocket* TServerWinSocket::Connections(int index) const
{
    if (index < 0 || index >= int(connections_.size())) return nullptr;
    return connections_[size_t(index)].get();
}

TServerSocket::TServerSocket(vcl::TComponent* owner)
    : vcl::TComponent(owner), server_(new QTcpServer)
{
    QObject::connect(server_, &QTcpServer::newConnection, [this] { Accept(); });
}

TServerSocket::~TServerSocket()
{
    *alive_ = false;
    alive_.reset();
    while (!clients_.connections_.empty()) Drop(clients_.connections_.back().get(), false);
    server_->close();
    delete server_;
}

bool TServerSocket::Active() const { return server_->isListening(); }

void TServerSocket::setReadBufferSize(int bytes)
{
    if (bytes <= 0) return;
    readBufferSize_ = bytes;
    // Reaches the clients already connected; Accept gives the same size to those that come later.
    for (auto& c : clients_.connections_) c->Handle()->setReadBufferSize(bytes);
}

int TServerSocket::ListeningPort() const { return Active() ? server_->serverPort() : 0; }

int TServerSocket::LastError() const { return lastError_; }

void TServerSocket::setActive(bool active)
{
    if (active == Active()) return;
    if (!active) {
        // Listening stops first, so no new client can join while the list is being emptied. The
        // loop looks at the list afresh each time, since a disconnect handler may drop clients
        // too.
        server_->close();
        while (!clients_.connections_.empty()) Drop(clients_.connections_.front().get(), true);
        return;
    }
    lastError_ = 0;
    QHostAddress address = QHostAddress::Any;
    // Only a numeric address parses; a host name fails here and leaves WSAEADDRNOTAVAIL in
    // lastError_.
    if (!address_.empty() && !address.setAddress(Latin1(address_))) {
        lastError_ = WSAEADDRNOTAVAIL;
        return;
    }
    // Tested before the cast below, where 65536 would wrap to 0 and let the system pick a port.
    if (port_ < 0 || port_ > 65535) {
        lastError_ = WSAEADDRNOTAVAIL;
        return;
    }
    if (!server_->listen(address, quint16(port_))) {
        lastError_ = WinSockError(int(server_->serverError()));
        return;
    }
    if (!Destroying() && OnListen) OnListen(this, nullptr);
}

void TServerSocket::Accept()
{
    // One newConnection signal may stand for several waiting clients, so the queue is emptied.
    while (QTcpSocket* q = server_->nextPendingConnection()) {
        // Qt makes the server the socket's parent. Without this, both the server and the
        // TCustomWinSocket would own it.
        q->setParent(nullptr);
        q->setReadBufferSize(readBufferSize_);
        // With a limit of 2 and two clients listed, the third is refused; a limit of 0 skips the
        // test.
        if (maxConnections_ > 0 && int(clients_.connections_.size()) >= maxConnections_) {
            TCustomWinSocket refused(q);  // closed and released when it goes out of scope
            refused.RememberPeer();
            if (!Destroying() && OnClientRefused) OnClientRefused(this, &refused);
            continue;
        }
        clients_.connections_.push_back(std::make_unique<TCustomWinSocket>(q));
        TCustomWinSocket* client = clients_.connections_.back().get();
        client->RememberPeer();
        // These lambdas hold a bare pointer to the client. It stays valid for them because the
        // client's destructor disconnects the socket's signals.
        QObject::connect(q, &QAbstractSocket::disconnected, [this, client] { Drop(client, true); });
        QObject::connect(q, &QIODevice::readyRead, [this, client] { ReadClient(client); });
        QObject::connect(q, &QAbstractSocket::errorOccurred, [this, client, q] {
            if (q->error() == QAbstractSocket::RemoteHostClosedError) return;
            int code = WinSockError(int(q->error()));
            if (!Destroying() && OnClientError) OnClientError(this, client, eeGeneral, code);
            // Harmless if the handler has already dropped the client: Drop looks the pointer up
            // and returns when it is not listed.
            if (code != 0) Drop(client, true);
        });
        if (!Destroying() && OnAccept) OnAccept(this, client);
        if (!Destroying() && OnClientConnect) OnClientConnect(this, client);
    }
}

void TServerSocket::Drop(TCustomWinSocket* client, bool fireEvent)
{
    auto& list = clients_.connections_;
    auto it =
        std::find_if(list.begin(), list.end(), [client](auto& c) { return c.get() == client; });
    // One ending can arrive here twice, as an error and then as a disconnection; only the first
    // finds the client and fires the event.
    if (it == list.end()) return;
    // Out of the list first: a handler that closes the server again finds it gone.
    std::unique_ptr<TCustomWinSocket> gone = std::move(*it);
    list.erase(it);
    // gone lives until the function returns, so the handler can still read the remembered peer
    // address. The connection is released after it.
    if (fireEvent && !Destroying() && OnClientDisconnect) OnClientDisconnect(this, gone.get());
}

void TServerSocket::ReadClient(TCustomWinSocket* client)
{
    if (Destroying()) return;
    auto& list = clients_.connections_;
    const auto listed = [&list, client] {
        return std::any_of(list.begin(), list.end(),
                           [client](auto& c) { return c.get() == client; });
    };
    // A queued read may run after its client was dropped. The pointer is only compared until it is
    // found in the list, and not followed before that.
    if (!listed()) return;
    RunReadEvent(
        *client, client->readDuringEvent_, client->repostedUnread_,
        [this, client, listed] {
            if (OnClientRead) OnClientRead(this, client);
            // Unlike the client component, a server destroys the connection object when it drops
            // it, so RunReadEvent has to be told whether the handler did so.
            return listed();
        },
        [this, client] { Later(alive_, [this, client] { ReadClient(client); }); });
}

}  // namespace net
