#pragma once
// Sample road-name addresses and the search over them behind /address/search.
#include <string>
#include <string_view>
#include <vector>

namespace pomini::devservices {

// One result, with the five values the postal code search reads.
struct Address {
    std::string zipNo;          // postal code (five digits)
    std::string roadAddrPart1;  // road address without the reference in parentheses
    std::string addrDetail;     // detail address; the user types it, so always empty here
    std::string roadAddrPart2;  // reference in parentheses, e.g. "(태평로1가)"; may be empty
    std::string jibunAddr;      // lot-number (old) address
};

// The built-in sample: well-known public buildings across several cities.
const std::vector<Address>& sampleAddresses();

// Addresses where every blank-separated word of `query` occurs in the road
// address, the old address or the postal code. Blanks are ignored on both sides,
// so "세종대로110" finds "세종대로 110". A blank query finds nothing.
std::vector<Address> searchAddresses(std::string_view query);

}  // namespace pomini::devservices
