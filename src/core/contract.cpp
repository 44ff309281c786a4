#include "core/contract.h"

#include "core/numbers.h"
#include "core/text.h"

namespace pomini::core {

namespace {

std::string charsOf(std::string_view s, std::size_t pos, std::size_t len) {
    return pos < s.size() ? std::string(s.substr(pos, len)) : std::string();
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    if (!current.empty()) lines.push_back(current);
    return lines;
}

}  // namespace

std::string contractDate(std::string_view d) {
    return charsOf(d, 0, 4) + "-" + charsOf(d, 4, 2) + "-" + charsOf(d, 6, 2);
}

std::vector<std::pair<std::string, std::string>> contractPlaceholders(const ContractData& d) {
    const std::string contractDay = charsOf(d.gsDate, 0, 4) + " 년 " + charsOf(d.gsDate, 4, 2) +
                                    " 월 " + charsOf(d.gsDate, 6, 2) + " 일 ";
    return {
        {"ⓐ", d.lname},
        {"ⓑ", d.ljuno},
        {"ⓒ", d.sname},
        {"ⓔ", d.cname},
        {"ⓕ", d.oname},
        {"ⓖ", contractDate(d.linal)},
        {"ⓗ", contractDate(d.lonal)},
        {"ⓚ", d.laddr1 + " " + d.laddr2},
        {"ⓨ", d.lctel},
        {"ⓠ", d.bname},
        {"ⓡ", d.lbankno},
        {"ⓢ", fbEmpty(d.ldepositor) ? d.lname : d.ldepositor},
        {"ⓜ", fsKumkDisp2(d.lupr, 3)},
        {"ⓣ", d.gsEName},
        {"ⓤ", d.smanager},
        {"ⓥ", contractDay},
        {"ⓦ", d.eaddr1 + " " + d.eaddr2},
        {"ⓧ", d.ddd_ddno + " " + d.etel},
    };
}

std::string fsContractLine(std::string_view line, const ContractData& data) {
    std::string out(line);
    for (const auto& [mark, value] : contractPlaceholders(data)) {
        const std::size_t at = out.find(mark);
        if (at != std::string::npos) out.replace(at, mark.size(), value);
    }
    return out;
}

std::vector<std::string> contractLines(std::string_view nctext, const ContractData& data) {
    std::vector<std::string> out;
    for (const auto& line : splitLines(nctext)) {
        if (static_cast<int>(out.size()) == kContractLines) break;
        out.push_back(fsContractLine(fsStrReplace(line, "#13", ""), data));
    }
    return out;
}

}  // namespace pomini::core
