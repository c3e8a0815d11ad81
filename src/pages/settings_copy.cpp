#include "pages/settings_copy.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/failure.h"
#include "base/literal.h"
#include "base/version.h"
#include "game/character_pane.h"
#include "game/checked_pages.h"
#include "state/server_settings.h"
#include "state/state_saving.h"

namespace qg {
namespace {

constexpr std::string_view memberName = "quillgate state";

std::string clientTag(char separator) {
    std::string tag = "quillgate";
    tag += separator;
    tag += programVersion;
    tag += separator;
    tag += "by";
    tag += separator;
    tag += "Ostrel";
    return tag;
}

std::string fetchAddress() { return "/actionbar.php?action=fetch&for=" + clientTag('+') + "&format=json"; }

using JsonWriter = rapidjson::Writer<rapidjson::StringBuffer>;

// What of the action-bar object goes to the writer.
enum class Passing {
    othersThenOurs,  // the object without the program's members, then the given one last
    firstOfOurs,     // the value of the first member of the program's name, alone
};

// Hands the parse events of the action-bar object on to the writer, numbers
// as the digits that came, keeping those members that the passing names.
class ActionBarEvents : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ActionBarEvents> {
  public:
    ActionBarEvents(JsonWriter& writer, const ReadableJson& bar, Passing passing, const JsonValue* settings)
        : writer_(writer), bar_(bar), passing_(passing), settings_(settings) {}

    bool Null() { return !passes() || writer_.Null(); }
    bool Bool(bool b) { return !passes() || writer_.Bool(b); }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        std::string_view digits = bar_.number(numbers_++, std::string_view(text, length));
        return !passes() || writer_.RawValue(digits.data(), static_cast<rapidjson::SizeType>(digits.size()),
                                             rapidjson::kNumberType);
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return !passes() || writer_.String(text, length);
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (depth_ == 1) {
            memberPasses_ = choose(std::string_view(text, length) == memberName);
            return passing_ != Passing::othersThenOurs || !memberPasses_ || writer_.Key(text, length);
        }
        return !passes() || writer_.Key(text, length);
    }
    bool StartObject() {
        return open([&] { return writer_.StartObject(); });
    }
    bool StartArray() {
        return open([&] { return writer_.StartArray(); });
    }
    bool EndArray(rapidjson::SizeType) {
        --depth_;
        return !passes() || writer_.EndArray();
    }
    bool EndObject(rapidjson::SizeType) {
        if (--depth_ > 0) return !passes() || writer_.EndObject();
        if (passing_ == Passing::firstOfOurs) return true;
        writer_.Key(memberName.data(), static_cast<rapidjson::SizeType>(memberName.size()));
        settings_->Accept(writer_);
        return writer_.EndObject();
    }

  private:
    // Whether the member about to come passes, given whether it has the program's name.
    bool choose(bool ours) {
        if (passing_ == Passing::othersThenOurs) return !ours;
        bool first = ours && !picked_;
        picked_ = picked_ || ours;
        return first;
    }
    // Whether the event in hand, inside the object, passes.
    bool passes() const { return depth_ > 0 && memberPasses_; }
    template <class Write>
    bool open(Write write) {
        bool outermost = depth_++ == 0;
        if (outermost) return passing_ == Passing::firstOfOurs || write();
        return !passes() || write();
    }

    JsonWriter& writer_;
    const ReadableJson& bar_;
    const Passing passing_;
    const JsonValue* settings_;
    std::size_t numbers_ = 0;  // the numbers read so far
    int depth_ = 0;            // 1 inside the object itself
    bool memberPasses_ = false;
    bool picked_ = false;
};

[[noreturn]] void notAnObject(std::string_view text) {
    throw Failure("the action bar's answer is not a JSON object: " + printed(text));
}

// The action-bar answer, which must be one JSON object; what its members hold
// is never read, so a number in them may have any size.
ReadableJson actionBarObject(std::string_view text) {
    auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || text[start] != '{') notAnObject(text);
    std::optional<ReadableJson> bar = readableJson(text);
    if (!bar) notAnObject(text);
    return std::move(*bar);
}

std::string passed(const ReadableJson& bar, Passing passing, const JsonValue* settings = nullptr) {
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    ActionBarEvents events(writer, bar, passing, settings);
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(bar.text.data(), bar.text.size());
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    if (!reader.Parse<flags>(stream, events)) throw Failure("the action bar's answer could not be copied");
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string actionBarText(const RefType& ref) { return getPageRaw(ref, fetchAddress()); }

}  // namespace

std::string actionBarWithSettings(std::string_view actionBarText, const JsonValue& settings) {
    return passed(actionBarObject(actionBarText), Passing::othersThenOurs, &settings);
}

std::string storeSettingsOnServer(const RefType& ref) {
    ReadableJson bar = actionBarObject(actionBarText(ref));
    BigInt turnsplayed = getCharpaneInfo(ref).turnsplayed.get();
    JsonDocument settings = makeServerSettings(ref.stateRef, turnsplayed);
    std::string sent = passed(bar, Passing::othersThenOurs, &settings);
    postPageChecked(ref, "/actionbar.php",
                    {{"action", "set"}, {"for", clientTag(' ')}, {"format", "json"}, {"bar", sent}});
    return sent;
}

std::optional<std::string> loadSettingsFromServer(const RefType& ref) {
    std::string stored = passed(actionBarObject(actionBarText(ref)), Passing::firstOfOurs);
    if (stored.empty()) return std::nullopt;
    // The copy holds only texts, so the loader refuses any number in it; one
    // beyond a double's range, which does not parse, reaches it as null.
    std::optional<JsonDocument> copy = parseJson(stored);
    const JsonValue unreadable;
    BigInt turnsplayed = getCharpaneInfo(ref).turnsplayed.get();
    std::vector<std::string> restored = loadServerSettings(
        ref.stateRef, copy ? static_cast<const JsonValue&>(*copy) : unreadable, turnsplayed);
    saveState(ref);
    return printed(restored);
}

}  // namespace qg
