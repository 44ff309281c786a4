/*
 * Tests the contract template filler. fsContractLine replaces circled-letter placeholders in one
 * line with fields of a ContractData. contractLines fills a whole template text and returns its
 * lines. worker() builds the sample every case starts from.
 */
#include <gtest/gtest.h>

#include "core/contract.h"

using namespace pomini::core;

namespace {

ContractData worker() {
    ContractData d;
    d.lname = "홍길동";
    d.ljuno = "800101-1234560";
    d.sname = "판교현장";
    d.linal = "20240301";
    d.lupr = 150000;
    d.laddr1 = "서울시";
    d.laddr2 = "강남구";
    d.bname = "국민";
    d.gsDate = "20240305";
    return d;
}

}  // namespace

TEST(Contract, PlaceholdersAreReplacedOncePerLine) {
    const ContractData d = worker();
    struct Case {
        const char* line;
        const char* expected;
    };
    // Only the first occurrence of a placeholder is replaced, so the second ⓐ stays. Amounts gain
    // thousands separators and yyyymmdd dates become yyyy-mm-dd. ⓗ, whose field the sample does
    // not set, gives "--".
    const Case cases[] = {
        {"기본급(1일 8시간 ⓜ원)과 ", "기본급(1일 8시간 150,000원)과 "},
        {"ⓐ ⓐ", "홍길동 ⓐ"},
        {"ⓖ   ~   ⓗ  (     개월) 로 한다.", "2024-03-01   ~   --  (     개월) 로 한다."},
        {"예금주: ⓢ", "예금주: 홍길동"},
        {"ⓒ ⓑ ⓚ", "판교현장 800101-1234560 서울시 강남구"},
        {"ⓥ", "2024 년 03 월 05 일 "},
        {"plain text", "plain text"},
    };
    for (const auto& c : cases) EXPECT_EQ(fsContractLine(c.line, d), c.expected) << c.line;
    // ⓢ gives the worker's name until ldepositor is set, and that value then takes its place.
    ContractData holder = d;
    holder.ldepositor = "김철수";
    EXPECT_EQ(fsContractLine("ⓢ", holder), "김철수");
}

TEST(Contract, TemplateLines) {
    std::string text = "ⓒ #13\r\nⓕ\n";
    for (int i = 2; i < 50; ++i) text += "line " + std::to_string(i) + "\r\n";
    const auto lines = contractLines(text, worker());
    ASSERT_EQ(lines.size(), 44u);
    EXPECT_EQ(lines[0], "판교현장 ");
    EXPECT_EQ(lines[1], "");
    EXPECT_EQ(lines[43], "line 43");
    EXPECT_EQ(contractLines("a\n\nb", worker()), (std::vector<std::string>{"a", "", "b"}));
}
