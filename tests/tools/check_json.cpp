// What a --check --json document says, read back with the JSON library
// (not by the program's own code), for the end-to-end check on real data:
//   check_json < DOCUMENT
// prints "players P weapons W problems N errors E warnings K", then one
// line per problem, "SEVERITY CODE FILE LINE" (LINE 0 for null). Status 2
// for a document that does not parse or lacks a field of its shape.
#include <nlohmann/json.hpp>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

int main() {
  try {
    const nlohmann::json D = nlohmann::json::parse(std::cin);
    const auto& Problems = D.at("problems");
    std::printf("players %zu weapons %zu problems %zu errors %zu warnings %zu\n", D.at("players").size(),
                D.at("weapons").size(), Problems.size(), D.at("errors").get<std::size_t>(),
                D.at("warnings").get<std::size_t>());
    for (const auto& P : Problems) {
      const auto& Line = P.at("line");
      std::printf("%s %s %s %d\n", P.at("severity").get<std::string>().c_str(), P.at("code").get<std::string>().c_str(),
                  P.at("file").get<std::string>().c_str(), Line.is_null() ? 0 : Line.get<int>());
      (void)P.at("message").get<std::string>();
    }
    return 0;
  } catch (const std::exception& E) {
    std::fprintf(stderr, "check_json: %s\n", E.what());
    return 2;
  }
}
