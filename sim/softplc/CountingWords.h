#pragma once
#include "platform/plc32/Image.h"
#include "sim/softplc/Address.h"

#include <string>
#include <vector>

namespace softplc {

// Data-block words the PLC program keeps counting on its own while the machine sorts: each goes
// up by one unit every `every` scans (wrapping at 65535), so a test can have a counter move while
// the station asks an operator a question, and judge what the station took and what it left.
//
//     COUNT DB12.DBW340 [every]   counts one unit every `every` scans (1 to 100000, default 1)
//     COUNT DB12.DBW340 OFF       stops that word
//     COUNT OFF                   stops every word
class CountingWords {
public:
    // The reply to a COUNT command (w[0] is "COUNT").
    std::string Command(const std::vector<std::string>& w);
    // Once a scan, with the image's lock held.
    void Scan(plc32::Image& image);
    size_t Count() const { return words_.size(); }

private:
    struct Word {
        Address address;
        long every;
        long left;
    };
    std::vector<Word> words_;
};

}  // namespace softplc
