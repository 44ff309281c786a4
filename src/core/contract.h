#pragma once
// Filling the placeholders of the member's labour contract template.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace pomini::core {

// Worker, site and company data the contract names.
struct ContractData {
    std::string lname;  // worker's name
    std::string ljuno;  // resident registration number, with dash
    std::string sname;  // site
    std::string cname;  // subcontractor
    std::string oname;  // trade
    std::string linal;  // hire date "yyyymmdd"
    std::string lonal;  // leave date "yyyymmdd" or empty
    std::string laddr1, laddr2;
    std::string lctel;       // mobile number
    std::string bname;       // bank
    std::string lbankno;     // account number
    std::string ldepositor;  // account holder (the worker when empty)
    double lupr = 0;         // daily wage
    std::string gsEName;     // company name
    std::string smanager;    // site manager
    std::string gsDate;      // contract date "yyyymmdd"
    std::string eaddr1, eaddr2;
    std::string ddd_ddno, etel;
};

inline constexpr int kContractLines = 44;

// The contract text a member starts with (kContractLines lines).
const std::vector<std::string>& defaultContractLines();

// "yyyy-mm-dd" from the characters of a "yyyymmdd" text ("--" for an empty one).
std::string contractDate(std::string_view yyyymmdd);

// The placeholders (ⓐ, ⓑ, …) with their values, in the order they are replaced.
std::vector<std::pair<std::string, std::string>> contractPlaceholders(const ContractData& data);

// One template line with the first occurrence of each placeholder replaced.
std::string fsContractLine(std::string_view line, const ContractData& data);

// The template text (`nmconftext.nctext`) as at most 44 filled lines: lines split at line
// breaks, the literal "#13" removed from each, the placeholders replaced.
std::vector<std::string> contractLines(std::string_view nctext, const ContractData& data);

}  // namespace pomini::core
