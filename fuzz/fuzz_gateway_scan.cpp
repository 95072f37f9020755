// The in-place scan of LoRaWAN_Gateway.xml against pugixml: whatever the scan
// accepts, a parse with the default flags must accept too and hand on the same
// devices, rules and values. A difference would make check and build judge
// another file than the editor shows.
#include "FuzzCheck.h"

#include "core/lorawan/GatewayFileScan.h"

#include <pugixml.hpp>

#include <string>
#include <vector>

namespace {
// Every call flattened into one list of texts; a missing value is kept apart
// from an empty one.
class Recorder final : public GatewayVisitor {
public:
    std::vector<std::string> seen;

    bool device(int number, const char* const* values) override
    {
        seen.push_back("device " + std::to_string(number));
        keep(values, GatewayValues::kDevice);
        return true;
    }
    bool rule(bool downlink, int number, const char* const* values) override
    {
        seen.push_back((downlink ? "down " : "up ") + std::to_string(number));
        keep(values, downlink ? int(GatewayValues::kDownlink) : int(GatewayValues::kUplink));
        return true;
    }

private:
    void keep(const char* const* values, int count)
    {
        for (int i = 0; i < count; ++i)
            seen.push_back(values[i] ? "=" + std::string(values[i]) : std::string("(missing)"));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<char> text(data, data + size);
    Recorder scanned;
    if (scanGatewayText(text.data(), qsizetype(text.size()), scanned) != GatewayPassEnd::Done)
        return 0;

    pugi::xml_document doc;
    fuzzCheck(bool(doc.load_buffer(data, size, pugi::parse_default)), "the scan took a text the parser refuses");
    Recorder walked;
    fuzzCheck(walkGatewayDocument(doc, walked) == GatewayPassEnd::Done, "the scan took a file the walk is unsure of");
    fuzzCheck(scanned.seen == walked.seen, "the scan and the parser give different values");
    return 0;
}
