// Cases written as people write them, with the one header a case file
// includes: names as sentences, subcases, messages on checks, what is in
// scope, what is thrown, skips and warnings.
#include <stdexcept>
#include <string>

#include "registered_samples.hpp"
#include "vennastrel/harness/harness.hpp"

namespace harness = vennastrel::harness;

namespace {

// Appends to the list that registered_samples::events() returns, taking the string by value and
// moving it in.
void log(std::string event) {
  registered_samples::events().push_back(std::move(event));
}

}  // namespace

// [names]
HARNESS_TEST_CASE("a case named by a sentence") {
  HARNESS_CHECK(1 + 1 == 2);
}

// [names]
HARNESS_TEST(written, "a \"quoted\" name\t\u00e9") {}

HARNESS_TEST_SUITE("written") {
  HARNESS_TEST_CASE("hidden by its tags", "[slow][.]") {
    harness::fail("a hidden case ran");
  }

  HARNESS_TEST_CASE("ignored by its mark" * harness::ignored("not today")) {
    harness::fail("an ignored case ran");
  }

  // [subcases]
  HARNESS_TEST_CASE("runs each subcase path once") {
    // The set-up and torn-down entries bracket the subcase entries, so the recorded list shows how
    // many times the whole body was entered and which subcases ran each time.
    log("set up");
    HARNESS_SUBCASE("A") {
      log("A");
    }
    HARNESS_SUBCASE("B") {
      log("B");
      HARNESS_SUBCASE("B1") {
        log("B1");
      }
      HARNESS_SUBCASE("B2") {
        log("B2");
      }
    }
    log("torn down");
  }

  // [subcases]
  HARNESS_TEST_CASE("names the subcase of a failure") {
    HARNESS_SUBCASE("outer") {
      HARNESS_SUBCASE("checks") {
        HARNESS_CHECK(1 == 2);
      }
      HARNESS_SUBCASE("stops") {
        HARNESS_REQUIRE(2 == 3);
        // Recorded only if execution continues past the REQUIRE above, whose condition 2 == 3 is
        // false.
        log("not reached");
      }
      HARNESS_SUBCASE("throws") {
        throw std::runtime_error("boom");
      }
      HARNESS_SUBCASE("after") {
        log("after");
      }
    }
  }

  // [messages]
  HARNESS_TEST_CASE("adds messages to checks") {
    // With width 3, the first, third and fourth conditions below are false and only the second
    // holds.
    const int width = 3;
    HARNESS_CHECK(width == 4) << "the width of " << std::string("abc") << " is " << width;
    HARNESS_CHECK(width == 3) << "not shown";
    HARNESS_CHECK_MESSAGE(width > 5, "too narrow: " << width << '!');
    HARNESS_REQUIRE(width < 0) << "stops here";
    log("not reached");
  }

  HARNESS_TEST_CASE("shows what is in scope") {
    const int row = 7;
    const char* file = "a.txt";
    HARNESS_INFO("reading " << file);
    {
      // row is 7, so the captured values are 7 and 8, and both this check and the one after the
      // block compare false.
      HARNESS_CAPTURE(row, row + 1);
      HARNESS_CHECK(row == 8);
    }
    HARNESS_CHECK(row == 9);
  }

  // [messages]
  // [skips]
  HARNESS_TEST_CASE("skips without a network") {
    harness::skip("no network");
  }

  // [skips]
  HARNESS_TEST_CASE("fails before it skips") {
    HARNESS_CHECK(1 == 2);
    harness::skip("too late");
  }

  // [warnings]
  HARNESS_TEST_CASE("warns and passes") {
    HARNESS_WARN(1 == 2) << "only a warning";
    HARNESS_WARN_FALSE(true);
    HARNESS_WARN(2 == 2);
  }

  // [warnings]
  // [exceptions]
  HARNESS_TEST_CASE("checks what is thrown") {
    const auto parse_port = [](const std::string& text) {
      // std::stoi throws std::invalid_argument for text with no leading digits, such as "x", not
      // std::out_of_range.
      const int port = std::stoi(text);
      // "70000" parses to 70000, above 65535, giving "port 70000 is out of range"; "0" gives "port
      // 0 is out of range"; "80" and "443" return without throwing.
      if (port < 1 || port > 65535) throw std::out_of_range("port " + text + " is out of range");
      return port;
    };
    HARNESS_CHECK_THROWS_AS(parse_port("70000"), std::out_of_range);
    HARNESS_CHECK_THROWS_AS(parse_port("70000"), std::logic_error);  // a base of it
    HARNESS_CHECK_THROWS_WITH(parse_port("70000"), "port 70000 is out of range");
    HARNESS_CHECK_THROWS_WITH(parse_port("0"), "port 0 is too low");
    HARNESS_CHECK_THROWS_AS(parse_port("x"), std::out_of_range);
    HARNESS_CHECK_THROWS_WITH(parse_port("80"), "port 80 is taken") << "as root";
    // Throws an int, which has no std::exception base and so no what() text.
    HARNESS_WARN_THROWS_WITH(throw 7, "seven");
    HARNESS_REQUIRE_THROWS_AS(parse_port("443"), std::exception);
    // Recorded only if execution continues past the REQUIRE above.
    log("not reached");
  }

  // [exceptions]
}  // HARNESS_TEST_SUITE("written")
