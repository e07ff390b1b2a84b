/*
 * Announces writes and sent frames to one process-wide observer, which runs on the calling thread
 * before Written or Sent returns.
 */
#include "platform/rtl/DurableWrite.h"

#include <atomic>
#include <cstdio>

namespace rtl::durable {

namespace {
std::atomic<Observer> observer{nullptr};
}  // namespace

void SetObserver(Observer o) { observer.store(o); }

void Written(const std::string& what)
{
    // Loaded once: a second load for the call could find the observer cleared by another thread
    // after the test.
    if (const Observer o = observer.load()) o(what);
}

void Sent(const std::string& peer, const std::string& bytes)
{
    const Observer o = observer.load();
    // Without an observer no text is built.
    if (!o) return;
    std::string what = "frame " + peer + " ";
    constexpr std::size_t kFirst = 32;
    for (std::size_t i = 0; i < bytes.size() && i < kFirst; ++i) {
        // Unsigned, because a plain char may be negative from 0x80 up and would then print more
        // than two hex digits.
        const auto c = static_cast<unsigned char>(bytes[i]);
        switch (c) {
            case 0x1b:
                what += "<ESC>";
                break;
            case '\r':
                what += "<CR>";
                break;
            case '\n':
                what += "<LF>";
                break;
            case 0x02:
                what += "<STX>";
                break;
            case 0x03:
                what += "<ETX>";
                break;
            default:
                if (c >= 0x20 && c < 0x7f) {
                    what += static_cast<char>(c);
                } else {
                    char hex[8];
                    std::snprintf(hex, sizeof hex, "<x%02X>", c);
                    what += hex;
                }
        }
    }
    o(what);
}

}  // namespace rtl::durable
