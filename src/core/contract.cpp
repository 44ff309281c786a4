/*
 * Turns the member's contract template into printable lines: the text is split into lines, cut to
 * kContractLines, and each line has its marks replaced by values from ContractData.
 * contractPlaceholders fixes both the values and the order of replacement, which fsContractLine
 * applies in turn; defaultContractLines gives the text a member starts from.
 */
#include "core/contract.h"

#include "core/numbers.h"
#include "core/text.h"

namespace pomini::core {

namespace {

// A start past the end gives an empty text and substr clamps the length, so short input never
// throws: contractDate("abcde") gives "abcd-e-".
std::string charsOf(std::string_view s, std::size_t pos, std::size_t len) {
    return pos < s.size() ? std::string(s.substr(pos, len)) : std::string();
}

std::vector<std::string> splitLines(std::string_view text) {
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // "\r\n" counts as one break, and blank lines are kept: "a\r\n\r\nb" gives "a", "", "b".
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            current += c;
        }
    }
    // A break at the very end adds no empty last line.
    if (!current.empty()) lines.push_back(current);
    return lines;
}

}  // namespace

std::string contractDate(std::string_view d) {
    return charsOf(d, 0, 4) + "-" + charsOf(d, 4, 2) + "-" + charsOf(d, 6, 2);
}

std::vector<std::pair<std::string, std::string>> contractPlaceholders(const ContractData& d) {
    // The contract day keeps the digits as stored, with the year, month and day words placed
    // between them.
    const std::string contractDay = charsOf(d.gsDate, 0, 4) + " 년 " + charsOf(d.gsDate, 4, 2) +
                                    " 월 " + charsOf(d.gsDate, 6, 2) + " 일 ";
    // ⓢ falls back to the worker's name when fbEmpty reports the holder empty; ⓖ and ⓗ go through
    // contractDate, so an empty leave date prints "--".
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
        // Each mark is searched as a byte sequence and mark.size() is its byte length, so a
        // multi-byte mark is replaced whole.
        const std::size_t at = out.find(mark);
        if (at != std::string::npos) out.replace(at, mark.size(), value);
    }
    return out;
}

std::vector<std::string> contractLines(std::string_view nctext, const ContractData& data) {
    std::vector<std::string> out;
    for (const auto& line : splitLines(nctext)) {
        // Lines past kContractLines are dropped before any replacement work is done on them.
        if (static_cast<int>(out.size()) == kContractLines) break;
        // "#13" is removed before the marks are filled.
        out.push_back(fsContractLine(fsStrReplace(line, "#13", ""), data));
    }
    return out;
}

// The list is built once on the first call and returned by reference; adjacent string literals in
// one entry join into a single line, which keeps the count at 44, the kContractLines that
// contractLines keeps.
const std::vector<std::string>& defaultContractLines() {
    // The text a member starts with: a construction day-labour contract in the
    // 44-line layout of the form, with its marks.
    static const std::vector<std::string> lines = {
        "ⓒ ",
        "ⓕ ",
        "ⓖ   ~   ⓗ  (     개월) 로 한다.",
        "1. 근로계약기간은 위 기간으로 하되, 해당 공종의 작업이 끝나면 계약은 종료된다.",
        "2. 공사의 중지, 설계변경 등 현장 사정으로 작업이 없는 날은 근로일로 보지 않는다.",
        "3. 계약기간이 끝난 후에도 계속 근로하는 경우 같은 조건으로 갱신된 것으로 본다.",
        "4. 근로자는 일용근로자로서 근로한 날에 대하여 임금을 지급받는다.",
        "1. 임금은 일당으로 정하며, 일당은 기본급(1일 8시간 ⓜ원)과 ",
        "   주휴수당, 연장·야간·휴일근로수당을 포함한 금액으로 한다.",
        "2. 임금은 매월 1일부터 말일까지 근로한 날을 계산하여 다음 달 10일에 지급한다.",
        "   근로자 본인 명의의 예금계좌(은행명: ⓠ, 계좌번호: ⓡ, 예금주: ⓢ  )로 " "직접 지급한다. ",
        "3. 현장여건에 따라 급여외에 성과급이 지급될 수 있으며, 이 경우 팀장( ⓔ )이 " "지급율 및 지급액을 결정하는 것에 동의한다. ",
        "4. 소득세, 지방소득세와 4대 보험료 중 근로자 부담분은 임금에서 공제한다.",
        "   위 임금 조건을 확인하고 동의합니다.          근로자 : ⓐ   (인)",
        "1. 소정 근로시간은 07:00~17:20 (월~금, 휴게 2시간 20분)으로 1일 8시간(1주 " "40시간)으로 한다.",
        "2. 휴게시간은 09:30~10:00, 11:30~13:00, 15:00~15:20으로 하되 현장 사정에 따라 " "조정할 수 있다.",
        "3. 업무상 필요한 경우 근로자와 합의하여 1주 12시간 한도에서 연장근로를 할 수 " "있다.",
        "4. 우천, 혹한, 혹서 등으로 작업이 중지된 시간은 근로하지 않은 것으로 한다.",
        "5. 근로시간은 현장 출입 단말기에 기록된 출근 및 퇴근 시각을 기준으로 한다.",
        "   위 근로시간 조건을 확인하고 동의합니다.      근로자 : ⓐ   (인)",
        "1. 주휴일은 1주 소정근로일을 개근한 경우 일요일로 한다.",
        "2. 근로자의 날과 관공서의 공휴일은 유급휴일로 하며, 근로한 경우 휴일근로수당을 " "지급한다.",
        "1. 연차유급휴가는 근로기준법에서 정하는 바에 따라 부여한다.",
        "2. 계속근로기간이 1년 미만인 경우 1개월 개근 시 1일의 유급휴가를 부여한다.",
        "다음 각 호에 해당하는 경우 회사는 근로계약을 해지할 수 있다.",
        "1. 정당한 사유 없이 3일 이상 계속하여 무단결근한 경우",
        "2. 음주 상태로 출근하거나 작업 중 음주한 경우",
        "3. 안전수칙이나 안전관리자의 지시를 위반하여 사고 위험을 일으킨 경우",
        "4. 현장 안에서 폭행, 도박, 절도 등으로 질서를 어지럽힌 경우",
        "5. 회사의 자재나 장비를 고의 또는 중대한 과실로 훼손하거나 분실한 경우",
        "6. 이력서, 자격증 등 제출한 서류를 거짓으로 작성한 경우",
        "7. 정당한 작업 지시를 이유 없이 거부하거나 게을리한 경우",
        "8. 공사가 중지 또는 완료되거나 해당 공종의 작업이 끝난 경우",
        "9. 그 밖에 사회통념상 근로관계를 계속할 수 없는 사유가 있는 경우",
        "1. 이 계약에서 정하지 않은 사항은 근로기준법과 회사의 취업규칙에 따른다.",
        "2. 근로자는 현장의 안전보건교육을 받고 안전수칙을 지켜야 한다.",
        "3. 출근과 퇴근 시에는 현장 출입 단말기(카드 또는 얼굴인식)에 반드시 기록한다.",
        "4. 업무상 재해는 산업재해보상보험법에 따라 보상한다.",
        "5. 근로자는 업무상 알게 된 회사의 비밀을 다른 사람에게 알려서는 안 된다.",
        "근로자는 노무관리, 임금 지급, 4대 보험 및 세무 신고를 위하여 회사가 개인정보를 " "수집·이용하고 관계 기관에 제공하는 것에 동의한다.",
        "   위 개인정보의 수집·이용 및 제공에 동의합니다.  근로자 : ⓐ   (인)",
        "안전모, 안전화, 안전대 등 작업에 필요한 보호구를 지급받았으며 작업 중 반드시 " "착용한다.",
        "   위 안전장구를 지급받았음을 확인합니다.      근로자 : ⓐ   (인)",
        "   이 근로계약서 사본 1부를 교부받았음을 확인합니다.  근로자 : ⓐ   (인)",
    };
    return lines;
}

}  // namespace pomini::core
