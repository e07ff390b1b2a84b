#pragma once
#include "platform/rtl/Types.h"
#include "platform/vcl/Classes.h"

#include <functional>
#include <memory>
#include <vector>

class QTcpServer;
class QTcpSocket;

// The class library's socket components: a non-blocking, event-driven client socket and a
// listening server socket. They live on the GUI thread: every operation and every event runs
// there, and a socket is never touched from another thread (callers on workers queue their sends
// to the GUI thread with vcl::Queue). Bytes go in and out as they are, 8-bit strings.
//
// Errors reach OnError / OnClientError with the Windows socket error number the system's code
// compares with (10060 timed out, 10061 refused, 10054 reset, ...). A handler that leaves the
// number non-zero does not raise an exception, as the class library would: the connection is
// closed and the error ends there, so a peer can never take the program down.
namespace net {

enum TErrorEvent { eeGeneral, eeSend, eeReceive, eeConnect, eeDisconnect, eeAccept, eeLookup };

// Windows socket error numbers.
constexpr int WSAEADDRINUSE = 10048;
constexpr int WSAEADDRNOTAVAIL = 10049;
constexpr int WSAENETUNREACH = 10051;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSAEHOSTUNREACH = 10065;
constexpr int WSAHOST_NOT_FOUND = 11001;
constexpr int WSAEACCES = 10013;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAEGENERIC = 10004;  // any other failure

// What one connection holds of received bytes that its handler has not read yet. Past it the
// socket stops taking bytes from the system, whose own window then holds the peer back, so a
// peer that sends faster than its handler reads cannot grow the program's memory.
constexpr int DefaultReadBufferSize = 64 * 1024;

// One connection: the client socket's own, or one of a server's clients.
class TCustomWinSocket {
public:
    explicit TCustomWinSocket(QTcpSocket* socket);
    ~TCustomWinSocket();
    TCustomWinSocket(const TCustomWinSocket&) = delete;
    TCustomWinSocket& operator=(const TCustomWinSocket&) = delete;

    bool Connected() const;
    // Queues the bytes for sending; the number of bytes taken, -1 when not connected.
    int SendText(const AnsiString& text);
    int SendBuf(const void* buffer, int count);
    // What was queued handed to the system now, as far as it takes it without waiting; true
    // when nothing is left queued in the program.
    bool PushToSystem();
    // Bytes received and not yet read.
    int ReceiveLength() const;
    // Up to count bytes; the number read, -1 when nothing could be read.
    int ReceiveBuf(void* buffer, int count);
    // Everything received and not yet read.
    AnsiString ReceiveText();
    AnsiString RemoteAddress() const;
    int RemotePort() const;
    void Close();

    QTcpSocket* Handle() const { return socket_; }

private:
    friend class TClientSocket;
    friend class TServerSocket;
    void RememberPeer();
    QTcpSocket* socket_;
    AnsiString peerAddress_;  // kept past the end of the connection, for its log line
    int peerPort_ = 0;
    bool readDuringEvent_ = false;
    bool repostedUnread_ = false;
};

using TSocketNotifyEvent = std::function<void(vcl::TObject* Sender, TCustomWinSocket* Socket)>;
using TSocketErrorEvent = std::function<void(vcl::TObject* Sender, TCustomWinSocket* Socket,
                                             TErrorEvent ErrorEvent, int& ErrorCode)>;

// The client: Host (or Address) and Port, then Open (or Active = true) starts an asynchronous
// connection attempt: OnLookup, OnConnecting, then OnConnect or OnError with eeConnect. A loss
// of the connection fires OnDisconnect; Close fires it too when the socket was connected.
class TClientSocket : public vcl::TComponent {
public:
    explicit TClientSocket(vcl::TComponent* owner);
    ~TClientSocket() override;

    const AnsiString& Host() const { return host_; }
    void setHost(const AnsiString& host) { host_ = host; }
    const AnsiString& Address() const { return host_; }
    void setAddress(const AnsiString& address) { host_ = address; }
    int Port() const { return port_; }
    void setPort(int port) { port_ = port; }
    // Bytes received and not yet read that the connection holds at most (above 0).
    int ReadBufferSize() const { return readBufferSize_; }
    void setReadBufferSize(int bytes);

    // True from Open until Close or the end of the connection (an attempt under way counts).
    bool Active() const;
    void setActive(bool active);
    void Open() { setActive(true); }
    void Close() { setActive(false); }

    TCustomWinSocket* Socket() { return &socket_; }

    TSocketNotifyEvent OnLookup;
    TSocketNotifyEvent OnConnecting;
    TSocketNotifyEvent OnConnect;
    TSocketNotifyEvent OnDisconnect;
    TSocketNotifyEvent OnRead;
    TSocketNotifyEvent OnWrite;
    TSocketErrorEvent OnError;

private:
    void HandleError();
    void HandleRead();
    QTcpSocket* qsocket_;
    TCustomWinSocket socket_;
    AnsiString host_;
    int port_ = 0;
    int readBufferSize_ = DefaultReadBufferSize;
    bool active_ = false;
    bool connected_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// The listening side's view of its clients.
class TServerWinSocket {
public:
    int ActiveConnections() const { return int(connections_.size()); }
    // 0-based, in connection order.
    TCustomWinSocket* Connections(int index) const;

private:
    friend class TServerSocket;
    std::vector<std::unique_ptr<TCustomWinSocket>> connections_;
};

// The server: Port (and the address it binds, Address; empty is every address), then Open (or
// Active = true) listens. Every client that connects fires OnClientConnect and may be read with
// OnClientRead; one that goes fires OnClientDisconnect and leaves Socket()->Connections. Close
// stops listening and drops every client (each firing OnClientDisconnect).
// With MaxConnections set, a client that comes while that many are connected is closed at once:
// it fires OnClientRefused (its address is known) and neither OnClientConnect nor
// OnClientDisconnect, so a flood of connections cannot take every descriptor of the program.
class TServerSocket : public vcl::TComponent {
public:
    explicit TServerSocket(vcl::TComponent* owner);
    ~TServerSocket() override;

    int Port() const { return port_; }
    void setPort(int port) { port_ = port; }
    const AnsiString& Address() const { return address_; }
    void setAddress(const AnsiString& address) { address_ = address; }
    // Bytes received and not yet read that each client holds at most (above 0).
    int ReadBufferSize() const { return readBufferSize_; }
    void setReadBufferSize(int bytes);
    // Clients connected at once at most; 0 is no limit.
    int MaxConnections() const { return maxConnections_; }
    void setMaxConnections(int count) { maxConnections_ = count < 0 ? 0 : count; }

    bool Active() const;
    // Listening that fails (port in use, address not this machine's) leaves the server
    // inactive with LastError set; it fires no event, so a handler that restarts the server
    // cannot loop on it.
    void setActive(bool active);
    void Open() { setActive(true); }
    void Close() { setActive(false); }
    // The port listened on (the one the system chose when Port was 0); 0 when not listening.
    int ListeningPort() const;
    // The Windows error number of the last failure to listen; 0 after a success.
    int LastError() const;

    TServerWinSocket* Socket() { return &clients_; }

    TSocketNotifyEvent OnListen;
    TSocketNotifyEvent OnAccept;
    TSocketNotifyEvent OnClientConnect;
    TSocketNotifyEvent OnClientDisconnect;
    TSocketNotifyEvent OnClientRead;
    TSocketNotifyEvent OnClientRefused;
    TSocketErrorEvent OnClientError;

private:
    void Accept();
    void Drop(TCustomWinSocket* client, bool fireEvent);
    void ReadClient(TCustomWinSocket* client);
    QTcpServer* server_;
    TServerWinSocket clients_;
    AnsiString address_;
    int port_ = 0;
    int readBufferSize_ = DefaultReadBufferSize;
    int maxConnections_ = 0;
    int lastError_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

// Whether a server can be told to listen on the address: "" (every address) or a numeric IPv4
// or IPv6 address; host names are not looked up.
bool IsListenAddress(const AnsiString& address);

// The Windows error number of a Qt socket error (for tests of the mapping).
int WinSockError(int qtSocketError);

}  // namespace net
