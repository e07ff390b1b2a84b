#pragma once

// What the lot model asks of the tester link through which the QM master host is reached: the
// tester link component (TMC300B) gives it. The lot commands answer whether the command was put
// out on the port; no reply of the host is awaited.
class IQMHostLink {
public:
    virtual bool IsPortOpen() const = 0;
    // ESC "LM" CR LF on a QM-host link.
    virtual bool CombineLot() = 0;
    // ESC "LE" CR LF on a QM-host link.
    virtual bool EndLot() = 0;

protected:
    ~IQMHostLink() = default;
};
