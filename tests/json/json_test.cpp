/*
 * Checks ToJson and FromJson against exact text, exact values and exact error messages. The sample
 * types list their members once in Reflect, a template over the visitor, so one list drives both
 * writing and reading. Most round trips compare with the defaulted operator==, while the float
 * tests compare bits, because == cannot tell 0.0 from -0.0. The failure tests for whole documents
 * begin with a filled object and require it to come back unchanged, with a message that says what
 * went wrong and where.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <random>

#include "core/clock.h"
#include "core/log.h"
#include "json/json.h"

using namespace eng;

namespace {

// The grid document's records, shaped as the game saves them.
enum class MergeFamily { None = 0, Crystal = 12, Egg = 15 };

struct MergeObjectSave {
    int tier = 0;
    MergeFamily famillyType = MergeFamily::None;
    // The order of these calls is the order of the members in the written text, which
    // kTwoByOneText fixes character by character. Reading accepts the members in another order.
    template <class V>
    void Reflect(V& v) {
        v("tier", tier);
        // The enum travels as its number, so Crystal becomes 12. The key is part of the saved
        // format: under another spelling, existing text would hold an unknown member, which is
        // skipped, and the family would keep its default.
        v("famillyType", famillyType);
    }
    friend bool operator==(const MergeObjectSave&, const MergeObjectSave&) = default;
};

struct MergeSlotSave {
    // A default slot is an empty one. Its objectSave is still written, as tier 0 and famillyType
    // 0, so cells have the same shape whether filled or not.
    bool isEmpty = true;
    MergeObjectSave objectSave;
    template <class V>
    void Reflect(V& v) {
        v("isEmpty", isEmpty);
        v("objectSave", objectSave);
    }
    friend bool operator==(const MergeSlotSave&, const MergeSlotSave&) = default;
};

// Wraps a vector in an object, giving {"listCells":[...],"Count":n} in place of a bare array.
template <class T>
struct ListSerializable {
    std::vector<T> listCells;
    template <class V>
    void Reflect(V& v) {
        v("listCells", listCells);
        // Count is worked out from the vector at the time of the visit and goes out with the text.
        // The reader skips it, so a wrong Count cannot resize the list.
        v.ReadOnly("Count", static_cast<int>(listCells.size()));
    }
    friend bool operator==(const ListSerializable&, const ListSerializable&) = default;
};

// Rows are lists of their own, so nothing in this type holds them to equal lengths.
template <class T>
struct Matrix2D {
    std::vector<ListSerializable<T>> listArrays;
    template <class V>
    void Reflect(V& v) {
        v("listArrays", listArrays);
        v.ReadOnly("Count", static_cast<int>(listArrays.size()));
    }
    friend bool operator==(const Matrix2D&, const Matrix2D&) = default;
};

struct MergeGridSave {
    Matrix2D<MergeSlotSave> matrixSave;
    template <class V>
    void Reflect(V& v) {
        v("matrixSave", matrixSave);
    }
    friend bool operator==(const MergeGridSave&, const MergeGridSave&) = default;
};

// Every other kind a document can hold; reflected by a free function.
struct Everything {
    // An int8_t is a character type to C++ streams; here it has to be written and range-checked as
    // a number, from -128 to 127.
    int8_t small = 0;
    int64_t big = 0;
    uint64_t huge = 0;
    uint16_t port = 0;
    float f = 0;
    double d = 0;
    bool flag = false;
    std::string name;
    DateTime when;
    std::vector<float> floats;
    // std::vector<bool> hands out proxy objects instead of bool references, so code that binds a
    // bool& to an element does not compile for it.
    std::vector<bool> bits;
    std::vector<std::vector<int>> nested;
    std::map<std::string, double> revenue;
    // This map has no order of its own, yet the same content has to give the same text, so the
    // writer must sort the keys.
    std::unordered_map<std::string, MergeObjectSave> byName;
    // Floats are compared by value here: -0.0f equals 0.0f, and a NaN would make an object unequal
    // to itself.
    friend bool operator==(const Everything&, const Everything&) = default;
};

// Found by argument-dependent lookup, so it has to stay in the same namespace as Everything.
template <class V>
void Reflect(V& v, Everything& e) {
    v("small", e.small);
    v("big", e.big);
    v("huge", e.huge);
    v("port", e.port);
    v("f", e.f);
    v("d", e.d);
    v("flag", e.flag);
    v("name", e.name);
    v("when", e.when);
    v("floats", e.floats);
    v("bits", e.bits);
    v("nested", e.nested);
    v("revenue", e.revenue);
    v("byName", e.byName);
}

// One row of two cells, the first holding a crystal. It serves both as the value behind
// kTwoByOneText and as the filled object that a failed read must leave alone.
MergeGridSave TwoByOneWithCrystal() {
    MergeGridSave save;
    ListSerializable<MergeSlotSave> row;
    row.listCells.push_back({false, {2, MergeFamily::Crystal}});
    row.listCells.push_back({true, {0, MergeFamily::None}});
    save.matrixSave.listArrays.push_back(row);
    return save;
}

// The two literals join into one text without whitespace. The inner Count of 2 is the cells in the
// row, and the outer Count of 1 is the rows.
constexpr const char* kTwoByOneText =
    R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,"objectSave":{"tier":2,"famillyType":12}},)"
    R"({"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}}],"Count":2}],"Count":1}})";

// Lets a comparison see the sign of zero: 0.0f gives 0 and -0.0f gives 0x80000000.
uint32_t Bits(float f) { return std::bit_cast<uint32_t>(f); }

}  // namespace

TEST(JsonFloat, ShortestTextThatReadsBackToTheSameFloat) {
    struct Case {
        float value;
        const char* text;
    };
    // The cases sit on both sides of the switch to exponents: 1e20 is spelled out and 1e21 is not,
    // 0.000001 is spelled out and 1.5e-7 is not. The shortest text need not be the stored value:
    // 123456789 is held as 123456792, but 123456790.0 has fewer significant digits and still
    // rounds to that float.
    const Case cases[] = {
        {0.1f, "0.1"},
        {1.0f, "1.0"},
        {100.0f, "100.0"},
        {1e-7f, "1e-7"},
        {3.4e38f, "3.4e38"},
        {-0.0f, "-0.0"},
        {0.0f, "0.0"},
        {-2.5f, "-2.5"},
        {1e-5f, "0.00001"},
        {16777216.0f, "16777216.0"},
        {1e15f, "1000000000000000.0"},
        {FLT_TRUE_MIN, "1e-45"},
        {FLT_MAX, "3.4028235e38"},
        {0.3f, "0.3"},
        {123456.79f, "123456.79"},
        {123456789.0f, "123456790.0"},
        {1e-6f, "0.000001"},
        {1.5e-7f, "1.5e-7"},
        {1e21f, "1e21"},
        {1e20f, "100000000000000000000.0"},
        {-4.5e-10f, "-4.5e-10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ToJson(c.value), c.text);
        // Starts at a value no case uses, so a read that reports success without storing anything
        // is noticed.
        float back = 42.0f;
        std::string error;
        ASSERT_TRUE(FromJson(c.text, back, &error)) << error;
        EXPECT_EQ(Bits(back), Bits(c.value));
    }

    // A fixed seed repeats the same values on each run. The generator's 32-bit results are taken
    // as raw float bits, which reaches subnormals and extreme exponents that a range of ordinary
    // numbers would hardly touch.
    std::mt19937 random(7);
    for (int i = 0; i < 100'000; ++i) {
        const float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        // NaN and the infinities are written as 0.0, so they cannot come back with the same bits.
        if (!std::isfinite(f)) continue;
        const std::string text = ToJson(f);
        float back = 0;
        ASSERT_TRUE(FromJson(text, back)) << text;
        ASSERT_EQ(Bits(back), Bits(f)) << text;
        // A point or an exponent has to be present, so that a whole float such as 1.0 does not
        // look like an integer in the text.
        ASSERT_TRUE(text.find('.') != std::string::npos || text.find('e') != std::string::npos) << text;
    }
}

TEST(JsonFloat, NonFiniteValuesNeverReachTheDocument) {
    for (const float f : {std::nanf(""), INFINITY, -INFINITY}) {
        // A new capture for each value starts the count at zero, so the 2 below stands for one
        // warning from the float call and one from the double call.
        LogCapture log;
        EXPECT_EQ(ToJson(f), "0.0");
        EXPECT_EQ(ToJson(static_cast<double>(f)), "0.0");
        EXPECT_EQ(log.Count("was written as 0.0"), 2);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "Json : "));
    }
    std::vector<float> withNan = {1.0f, std::nanf("")};
    LogCapture log;
    // Inside an array the bad element is replaced in its place; dropping it would shift the
    // elements after it.
    EXPECT_EQ(ToJson(withNan), "[1.0,0.0]");
}

TEST(JsonDouble, KeepsDoublePrecision) {
    EXPECT_EQ(ToJson(0.1), "0.1");
    EXPECT_EQ(ToJson(2.0), "2.0");
    EXPECT_EQ(ToJson(1e300), "1e300");
    EXPECT_EQ(ToJson(0.000123456789012345), "0.000123456789012345");
    // A double needs up to 17 significant digits to come back exactly; for one third, 16 are
    // enough.
    EXPECT_EQ(ToJson(1.0 / 3.0), "0.3333333333333333");
    double back = 0;
    ASSERT_TRUE(FromJson("0.3333333333333333", back));
    EXPECT_EQ(back, 1.0 / 3.0);
}

TEST(JsonDateTime, WrittenAsIsoStrings) {
    struct Case {
        DateTime value;
        const char* text;
    };
    // The last two arguments are the fraction, in units of a ten-millionth of a second, and the
    // offset in minutes. 5'000'000 is half a second and is written .5 without its trailing zeros,
    // a zero fraction is left out altogether, and -330 minutes becomes -05:30.
    const Case cases[] = {
        {DateTime::FromCivil(2026, 12, 22, 21, 42, 26, 1234567, 60), R"("2026-12-22T21:42:26.1234567+01:00")"},
        {DateTime::FromCivil(2026, 1, 2, 3, 4, 5, 5'000'000, -330), R"("2026-01-02T03:04:05.5-05:30")"},
        {DateTime::FromCivil(2026, 6, 1, 0, 0, 0, 0, 0), R"("2026-06-01T00:00:00+00:00")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToJson(c.value), c.text);
        DateTime back;
        std::string error;
        ASSERT_TRUE(FromJson(c.text, back, &error)) << error;
        EXPECT_EQ(back, c.value);
    }
}

TEST(JsonDocument, GridDocumentHasTheSavedLayout) {
    EXPECT_EQ(ToJson(TwoByOneWithCrystal()), kTwoByOneText);
    // An empty list is written out as [] with a Count of 0, not omitted.
    EXPECT_EQ(ToJson(MergeGridSave{}), R"({"matrixSave":{"listArrays":[],"Count":0}})");

    MergeGridSave back;
    std::string error;
    ASSERT_TRUE(FromJson(kTwoByOneText, back, &error)) << error;
    EXPECT_EQ(back, TwoByOneWithCrystal());
}

TEST(JsonDocument, NestedDocumentRoundTrips) {
    Everything e;
    // The integers sit at the limits of their types, where a conversion through a narrower or
    // differently signed type would change them.
    e.small = -128;
    e.big = INT64_MIN;
    e.huge = UINT64_MAX;
    e.port = 65535;
    e.f = 0.1f;
    // Far below what a float can hold, so passing through one would turn it into zero.
    e.d = -1e-300;
    e.flag = true;
    // The space after \x01 matters: a hex escape in C++ takes in as many hex digits as follow it.
    e.name = "Zoë \"quoted\" \\ back\nslash\t\x01 🐉";
    e.when = DateTime::FromCivil(2026, 12, 22, 21, 42, 26, 1, 60);
    e.floats = {0.1f, -0.0f, 3.4e38f};
    e.bits = {true, false, true};
    e.nested = {{1, 2}, {}, {3}};
    e.revenue = {{"network b", 0.25}, {"a", 2.0}, {"ünïcode", 1e-9}};
    // Listed out of order on purpose, so that the sorted output below cannot come from insertion
    // order.
    e.byName = {{"z", {1, MergeFamily::Egg}}, {"m", {2, MergeFamily::Crystal}}, {"a", {}}};

    const std::string text = ToJson(e);
    // Both maps have a key "a", so the search includes the start of the value: 2.0 belongs to
    // revenue and an opening brace to byName.
    EXPECT_LT(text.find(R"("a":2.0)"), text.find(R"("network b":0.25)"));
    EXPECT_LT(text.find(R"("a":{)"), text.find(R"("m":{)"));
    EXPECT_LT(text.find(R"("m":{)"), text.find(R"("z":{)"));
    EXPECT_NE(text.find(R"("name":"Zoë \"quoted\" \\ back\nslash\t\u0001 🐉")"), std::string::npos) << text;

    Everything back;
    std::string error;
    ASSERT_TRUE(FromJson(text, back, &error)) << error;
    EXPECT_EQ(back, e);
    // Writing again catches what == lets through, such as -0.0f in floats coming back as 0.0f.
    EXPECT_EQ(ToJson(back), text);
}

TEST(JsonDocument, DictionaryOfRevenueAcceptsWholeNumbers) {
    // The entry "old" is there to disappear: a map is replaced as a whole, unlike an object, whose
    // unmentioned members keep their values.
    std::map<std::string, double> revenue{{"old", 5.0}};
    // The repeated key ends with its last value, 2, and the whole numbers are accepted for a
    // double.
    ASSERT_TRUE(FromJson(R"({"applovin":1,"unity":0.0025,"applovin":2})", revenue));
    EXPECT_EQ(revenue, (std::map<std::string, double>{{"applovin", 2.0}, {"unity", 0.0025}}));
    ASSERT_TRUE(FromJson("{}", revenue));
    EXPECT_TRUE(revenue.empty());
}

TEST(JsonDocument, UnknownMembersAndReadOnlyMembersAreIgnored) {
    // Unknown members appear at several depths, and Count is once too large and once a string.
    // Neither kind of member is checked against a type, but the text in them still has to be valid
    // JSON.
    const char* text =
        R"({"version":3,"matrixSave":{"extra":{"deep":[1,{"x":null}]},"Count":99,"listArrays":[)"
        R"({"Count":"not even a number","listCells":[{"objectSave":{"famillyType":12,"tier":2,"shiny":true},)"
        R"("isEmpty":false,"note":"hi"}]}]},"trailing":[]})";
    MergeGridSave save;
    std::string error;
    ASSERT_TRUE(FromJson(text, save, &error)) << error;
    ASSERT_EQ(save.matrixSave.listArrays.size(), 1u);
    ASSERT_EQ(save.matrixSave.listArrays[0].listCells.size(), 1u);
    EXPECT_EQ(save.matrixSave.listArrays[0].listCells[0], (MergeSlotSave{false, {2, MergeFamily::Crystal}}));

    // Members the text leaves out keep the values they had.
    MergeSlotSave slot{false, {7, MergeFamily::Egg}};
    ASSERT_TRUE(FromJson(R"({"objectSave":{}})", slot));
    EXPECT_EQ(slot, (MergeSlotSave{false, {7, MergeFamily::Egg}}));
}

TEST(JsonDocument, MalformedTextFailsWithoutThrowing) {
    // The 300 nested arrays are balanced, so depth alone refuses them. The last case is an object
    // around 256 arrays, 257 levels and one too many. The long run of open brackets would exhaust
    // the stack of a parser that recursed without a limit. The case with a NUL gives its length
    // explicitly, because the literal would otherwise end there; the array is still open at that
    // point, so the text is incomplete.
    const std::string cases[] = {
        "",
        "   ",
        "{",
        R"({"matrixSave":)",
        "{\"matrixSave\":{}}x",
        "nul",
        "{'matrixSave':{}}",
        "{\"matrixSave\":{},}",
        "{\"a\":\"\xff\xfe\"}",
        std::string(100'000, '['),
        std::string(300, '[') + std::string(300, ']'),
        // Strict JSON only.
        "[1,]",
        "[1 2]",
        "{\"a\" 1}",
        "{\"a\":1}{}",
        "/* note */ {}",
        "{} // note",
        "NaN",
        "[-Infinity]",
        "True",
        "tru",
        "[01]",
        "[1.]",
        "[.5]",
        "[+1]",
        "[1e]",
        "[-]",
        "[0x10]",
        // Strings: escapes, control characters, surrogates, UTF-8.
        R"(["\x"])",
        R"(["\u12"])",
        R"(["\u12G4"])",
        R"(["\uD83D"])",
        R"(["\uD83D\u0041"])",
        R"(["\uDC09"])",
        "[\"a\tb\"]",
        "[\"abc]",
        "[\"abc\\",
        "\"\xc0\x80\"",
        "\"\xed\xa0\x80\"",
        "\"\xf4\x90\x80\x80\"",
        "\"\xe2\x82\"",
        "{\"\xff\":1}",
        // A number no double holds refuses the document, even in a member nobody reads.
        "[1e400]",
        R"({"unknown":-1e999})",
        std::string("[1,\0]", 5),
        "\xef\xbb{}",
        "{\"x\":" + std::string(256, '[') + std::string(256, ']') + "}",
    };
    for (const std::string& text : cases) {
        SCOPED_TRACE(text.substr(0, 40));
        MergeGridSave save = TwoByOneWithCrystal();
        std::string error;
        EXPECT_FALSE(FromJson(text, save, &error));
        // Several cases are arrays or bare words, which would not fit a MergeGridSave even if they
        // parsed. The prefix proves that the syntax was refused and not the kind.
        EXPECT_EQ(error.rfind("not valid JSON", 0), 0u) << error;
        EXPECT_EQ(save, TwoByOneWithCrystal());
    }
}

TEST(JsonDocument, WrongKindsFailNamingTheMember) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Places the case at index 1, behind a cell that reads well. The path in the error therefore
    // has to count elements, and the target has to stay unchanged although part of the text had
    // already been read.
    auto cell = [](const std::string& c) {
        return R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":true},)" + c + "]}]}}";
    };
    // A path joins members with dots and elements with brackets, and an error at the top is placed
    // at "document". A number of the wrong sort is quoted, as in "found 2.5", while other values
    // are named by kind. Null counts as a wrong kind and does not stand for a default.
    const Case cases[] = {
        {"[]", "document: expected an object, found an array"},
        {R"({"matrixSave":[]})", "matrixSave: expected an object, found an array"},
        {R"({"matrixSave":{"listArrays":{}}})", "matrixSave.listArrays: expected an array, found an object"},
        {cell(R"({"isEmpty":1})"),
         "matrixSave.listArrays[0].listCells[1].isEmpty: expected true or false, found an integer"},
        {cell(R"({"objectSave":{"tier":"2"}})"),
         "matrixSave.listArrays[0].listCells[1].objectSave.tier: expected an integer, found a string"},
        {cell(R"({"objectSave":{"tier":2.5}})"),
         "matrixSave.listArrays[0].listCells[1].objectSave.tier: expected an integer, found 2.5"},
        {cell(R"({"objectSave":{"tier":3000000000}})"),
         "matrixSave.listArrays[0].listCells[1].objectSave.tier: 3000000000 is out of range [-2147483648, 2147483647]"},
        {cell(R"({"objectSave":{"famillyType":null}})"),
         "matrixSave.listArrays[0].listCells[1].objectSave.famillyType: expected an integer, found null"},
        {cell(R"(7)"), "matrixSave.listArrays[0].listCells[1]: expected an object, found an integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        MergeGridSave save = TwoByOneWithCrystal();
        std::string error;
        EXPECT_FALSE(FromJson(c.text, save, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(save, TwoByOneWithCrystal());
    }

    // Map keys are shown quoted in brackets, with their own quotes escaped, which sets them apart
    // from members. 9223372036854775808 is one above the int64_t limit but fits 64 unsigned bits,
    // so it is reported as out of range and not as something other than an integer.
    const Case others[] = {
        {R"({"when":"yesterday"})", R"(when: expected an ISO 8601 date-time, found "yesterday")"},
        {R"({"small":200})", "small: 200 is out of range [-128, 127]"},
        {R"({"huge":-1})", "huge: -1 is out of range [0, 18446744073709551615]"},
        {R"({"big":9223372036854775808})",
         "big: 9223372036854775808 is out of range [-9223372036854775808, 9223372036854775807]"},
        {R"({"f":1e39})", "f: 1e39 is out of range for a 32-bit float"},
        {R"({"d":"0.5"})", "d: expected a number, found a string"},
        {R"({"floats":[1,"x"]})", "floats[1]: expected a number, found a string"},
        {R"({"nested":[[1],[2,[3]]]})", "nested[1][1]: expected an integer, found an array"},
        {R"({"revenue":{"a \"b\"":true}})", R"(revenue["a \"b\""]: expected a number, found a boolean)"},
        {R"({"byName":{"x":{"tier":false}}})", R"(byName["x"].tier: expected an integer, found a boolean)"},
    };
    for (const Case& c : others) {
        SCOPED_TRACE(c.text);
        Everything e;
        // The texts do not mention name, so this shows that a failed read does not reset members
        // it had no value for.
        e.name = "kept";
        std::string error;
        EXPECT_FALSE(FromJson(c.text, e, &error));
        EXPECT_EQ(error, c.error);
        EXPECT_EQ(e.name, "kept");
    }
}

TEST(JsonDocument, APieceThatDoesNotReadCostsOnlyItself) {
    const std::string text = R"({"listCells":[{"isEmpty":false,"objectSave":{"tier":2,"famillyType":12}},)"
                             R"({"isEmpty":false,"objectSave":{"tier":1.5,"famillyType":12}},7,{"isEmpty":"no"}]})";
    // A JsonPiece takes the failure of its own value into its read and error fields, so the list
    // goes on to the next element and FromJson still returns true.
    ListSerializable<JsonPiece<MergeSlotSave>> row;
    std::string error;
    ASSERT_TRUE(FromJson(text, row, &error)) << error;
    ASSERT_EQ(row.listCells.size(), 4u);
    EXPECT_TRUE(row.listCells[0].read);
    EXPECT_EQ(row.listCells[0].value.objectSave.tier, 2);
    EXPECT_FALSE(row.listCells[1].read);
    // The path starts at the piece, so listCells[1] is not part of it.
    EXPECT_EQ(row.listCells[1].error, "objectSave.tier: expected an integer, found 1.5");
    // In the text, isEmpty is false and comes before the bad tier, yet the value shows the default
    // true.
    EXPECT_EQ(row.listCells[1].value, MergeSlotSave{}) << "nothing of a piece that failed is kept";
    EXPECT_FALSE(row.listCells[2].read);
    EXPECT_NE(row.listCells[2].error.find("expected an object"), std::string::npos) << row.listCells[2].error;
    EXPECT_FALSE(row.listCells[3].read);
    EXPECT_NE(row.listCells[3].error.find("isEmpty"), std::string::npos) << row.listCells[3].error;

    // Around the pieces the document still has to read, and the pieces are written bare.
    EXPECT_FALSE(FromJson(R"({"listCells":3})", row));
    ListSerializable<JsonPiece<MergeSlotSave>> two;
    // The fields are the value, the read flag and the error, in that order. The second piece is a
    // default one and is written like a default slot.
    two.listCells = {{{false, {2, MergeFamily::Crystal}}, true, {}}, {}};
    ListSerializable<MergeSlotSave> plain;
    plain.listCells = {{false, {2, MergeFamily::Crystal}}, {}};
    EXPECT_EQ(ToJson(two), ToJson(plain));
}

TEST(JsonString, InvalidUtf8IsReplacedSoTheDocumentStaysReadable) {
    LogCapture log;
    const std::string text = ToJson(std::string("ok \xff\xc3 \xed\xa0\x80 end é"));
    // Each bad byte becomes one U+FFFD: one for 0xff, one for 0xc3 with no continuation byte, and
    // three for the encoded surrogate. The valid é at the end is left as it is.
    EXPECT_EQ(text, "\"ok \xef\xbf\xbd\xef\xbf\xbd \xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd end é\"");
    // Five bytes were replaced, but the string gives a single warning.
    EXPECT_EQ(log.Count("not valid UTF-8"), 1);
    std::string back;
    EXPECT_TRUE(FromJson(text, back));
}

TEST(JsonParse, ErrorsSayWhere) {
    struct Case {
        std::string text;
        std::string error;
    };
    // Lines and columns count from 1. In the first case the second line is " 2,,3]", so the second
    // comma is at column 4. An unclosed string is reported at its opening quote, column 9, and a
    // text that stops early at the column after its last character. The depth error gives no
    // position.
    const Case cases[] = {
        {"[1,\n 2,,3]", "not valid JSON: line 2, column 4: expected a value, found ','"},
        {R"({"name":"abc)", "not valid JSON: line 1, column 9: this string is not closed"},
        {R"({"a":1e400})", "not valid JSON: line 1, column 6: 1e400 is out of range for a number"},
        {"{\"a\":1", "not valid JSON: line 1, column 7: expected ',' or '}' after a member, found the end of the text"},
        {"\"\xff\"", "not valid JSON: line 1, column 2: a string is not valid UTF-8, found byte 0xff"},
        {std::string(257, '['), "not valid JSON: nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        // Most of these texts could not be an int anyway. They still report the syntax error,
        // because the whole text is parsed before its kind is compared with the target.
        int value = 0;
        std::string error;
        EXPECT_FALSE(FromJson(c.text, value, &error));
        EXPECT_EQ(error, c.error) << c.text.substr(0, 40);
    }
}

TEST(JsonParse, EscapesAndUtf8Decode) {
    struct Case {
        const char* text;
        std::string value;
    };
    // Raw literals let the backslashes reach the parser. A surrogate pair joins into one
    // character: D83D gives 0x3D and DC09 gives 0x09, so 0x10000 + 0x3D * 0x400 + 0x09 is 0x1F409.
    // The value with a NUL inside needs its length given, or it would stop after the a.
    const Case cases[] = {
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u00e9\u00C9")", "éÉ"},
        {R"("\ud83d\udc09 \uD83D\uDC09")", "🐉 🐉"},
        {R"("a\u0000b")", std::string("a\0b", 3)},
        {"\"é 🐉 \x7f\"", "é 🐉 \x7f"},
        // Text after an escape moves down over the room the escape took.
        {R"("x\u0041y\n tail é and more")", "xAy\n tail é and more"},
        {R"("\u20ac")", "€"},
        {R"("")", ""},
    };
    for (const Case& c : cases) {
        // The old content has to be replaced even when the text is an empty string.
        std::string value = "old";
        std::string error;
        ASSERT_TRUE(FromJson(c.text, value, &error)) << c.text << ": " << error;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Member names are decoded the same way.
    MergeObjectSave save;
    ASSERT_TRUE(FromJson(R"({"t\u0069er":5,"\u0066amillyType":12})", save));
    EXPECT_EQ(save, (MergeObjectSave{5, MergeFamily::Crystal}));
}

TEST(JsonParse, EdgesThatStillRead) {
    // An integer member accepts a number with a point or exponent if its value is whole: 0.3e1 and
    // 300e-2 are both 3. The last case puts 255 arrays inside the object, which makes exactly the
    // 256 levels that are allowed.
    const std::string cases[] = {
        "\xef\xbb\xbf{\"tier\":3}",  // a byte order mark
        " \t\r\n{ \"tier\" :\n 3 } \n",
        std::string("{\"tier\":3}\0 anything", 20),  // a NUL ends the text
        R"({"tier":1,"famillyType":0,"tier":3})",    // the last of repeated members wins
        R"({"tier":3.0})",
        R"({"tier":0.3e1})",
        R"({"tier":300e-2})",
        "{\"deep\":" + std::string(255, '[') + std::string(255, ']') + ",\"tier\":3}",
    };
    for (const std::string& text : cases) {
        MergeObjectSave save;
        std::string error;
        ASSERT_TRUE(FromJson(text, save, &error)) << text.substr(0, 40) << ": " << error;
        EXPECT_EQ(save.tier, 3) << text.substr(0, 40);
    }
}

TEST(JsonParse, NumbersAtTheEdgesOfTheirTypes) {
    int64_t big = 0;
    EXPECT_TRUE(FromJson("-9223372036854775808", big));
    EXPECT_EQ(big, INT64_MIN);
    EXPECT_TRUE(FromJson("9223372036854775807", big));
    EXPECT_EQ(big, INT64_MAX);
    uint64_t huge = 0;
    EXPECT_TRUE(FromJson("18446744073709551615", huge));
    EXPECT_EQ(huge, UINT64_MAX);
    // Minus zero is a valid value for an unsigned type, although -1 is out of range.
    EXPECT_TRUE(FromJson("-0", huge));
    EXPECT_EQ(huge, 0u);

    // Beyond 64 bits an integer is still a number, just not an integer of any size.
    std::string error;
    EXPECT_FALSE(FromJson("-9223372036854775809", big, &error));
    EXPECT_EQ(error, "document: expected an integer, found -9223372036854775809");
    EXPECT_FALSE(FromJson("18446744073709551616", huge, &error));
    EXPECT_EQ(error, "document: expected an integer, found 18446744073709551616");
    double d = 0;
    // The text just refused for uint64_t is 2 to the power 64, which a double holds exactly.
    EXPECT_TRUE(FromJson("18446744073709551616", d));
    EXPECT_EQ(d, 18446744073709551616.0);

    // Halfway between two floats as a double, just above halfway in its own digits: read
    // through a double it would round down to 1.
    float f = 0;
    // Halfway is 1 + 2^-24, and a tie goes to the even neighbour, which is 1. The final digit of
    // the text is too small for a double to keep, and it alone decides for the upper float.
    EXPECT_TRUE(FromJson("1.00000005960464477539062500001", f));
    EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
    // Too small and too large are treated differently: this becomes zero and succeeds, while 1e39
    // is an error for a float.
    EXPECT_TRUE(FromJson("1e-50", f));  // too small for a float is zero
    EXPECT_EQ(f, 0.0f);

    EXPECT_TRUE(FromJson("-1e-400", d));  // too small for a double is zero, with its sign
    EXPECT_EQ(d, 0.0);
    // The comparison above holds for both zeros, so the sign has to be asked for separately.
    EXPECT_TRUE(std::signbit(d));
    EXPECT_TRUE(FromJson("4.9e-324", d));
    EXPECT_EQ(d, std::numeric_limits<double>::denorm_min());
    EXPECT_TRUE(FromJson("1.7976931348623157e308", d));
    EXPECT_EQ(d, DBL_MAX);
    // This rounds past DBL_MAX to infinity. It is refused while parsing, hence the syntax prefix
    // and not a range message for a member.
    EXPECT_FALSE(FromJson("1.7976931348623159e308", d, &error));
    EXPECT_EQ(error.rfind("not valid JSON", 0), 0u) << error;
}

TEST(JsonParse, LargeDocumentsKeepEveryItemInPlace) {
    // Many containers of varied sizes, beyond what the parser reserves up front.
    std::vector<std::vector<int>> rows;
    // Row r holds r % 17 values, so rows 0, 17 and 34 are empty and row 20 holds 2000, 2001 and
    // 2002. No value occurs twice, because c stays below 100, so an item that lands in the wrong
    // row makes the comparison fail.
    for (int r = 0; r < 300; ++r) {
        rows.emplace_back();
        for (int c = 0; c < r % 17; ++c) rows.back().push_back(r * 100 + c);
    }
    std::map<std::string, std::vector<std::vector<int>>> doc{{"a", rows}, {"b", {}}, {"c", {{1}, {}, {2, 3}}}};
    std::map<std::string, std::vector<std::vector<int>>> back;
    std::string error;
    ASSERT_TRUE(FromJson(ToJson(doc), back, &error)) << error;
    EXPECT_EQ(back, doc);
}
