#pragma once
#include <functional>

// What the lot model asks of the tester link through which the QM master host is reached: the
// tester link component (TMC300B) gives it. The lot commands answer whether the command was put
// out on the port; no reply of the host is awaited.
class IQMHostLink {
public:
    virtual bool IsPortOpen() const = 0;
    // ESC "LM" CR LF on a QM-host link.
    virtual bool CombineLot() = 0;
    // ESC "LE" CR LF on a QM-host link. `out`, when given, runs once every byte of the command
    // has left the program (at once when the link sends nothing) and before the command is told
    // as sent: what the station stores of the host having been asked is stored by then.
    virtual bool EndLot(const std::function<void()>& out = {}) = 0;

protected:
    ~IQMHostLink() = default;
};
