#include "pages/settings_copy.h"

#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "base/failure.h"
#include "base/literal.h"
#include "base/version.h"
#include "game/checked_pages.h"
#include "state/character_pane.h"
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

// Copies the parse events of the action-bar object to the writer, numbers as
// their own digits, leaving out the top-level members of the program's name
// and adding the program's member before the object closes.
class ActionBarCopier : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, ActionBarCopier> {
  public:
    ActionBarCopier(JsonWriter& writer, const JsonValue& settings) : writer_(writer), settings_(settings) {}

    bool Null() {
        return scalar([&] { return writer_.Null(); });
    }
    bool Bool(bool b) {
        return scalar([&] { return writer_.Bool(b); });
    }
    bool RawNumber(const char* text, rapidjson::SizeType length, bool) {
        return scalar([&] { return writer_.RawValue(text, length, rapidjson::kNumberType); });
    }
    bool String(const char* text, rapidjson::SizeType length, bool) {
        return scalar([&] { return writer_.String(text, length); });
    }
    bool Key(const char* text, rapidjson::SizeType length, bool) {
        if (skipDepth_ > 0) return true;
        if (depth_ == 1 && std::string_view(text, length) == memberName) {
            skipNext_ = true;
            return true;
        }
        return writer_.Key(text, length);
    }
    bool StartObject() {
        return open([&] { return writer_.StartObject(); });
    }
    bool StartArray() {
        return open([&] { return writer_.StartArray(); });
    }
    bool EndArray(rapidjson::SizeType) {
        return close([&] { return writer_.EndArray(); });
    }
    bool EndObject(rapidjson::SizeType) {
        return close([&] {
            if (depth_ == 0) {
                writer_.Key(memberName.data(), static_cast<rapidjson::SizeType>(memberName.size()));
                settings_.Accept(writer_);
            }
            return writer_.EndObject();
        });
    }

  private:
    template <class Write>
    bool scalar(Write write) {
        if (skipDepth_ > 0) return true;
        if (skipNext_) {
            skipNext_ = false;
            return true;
        }
        return write();
    }
    template <class Write>
    bool open(Write write) {
        ++depth_;
        if (skipDepth_ > 0) {
            ++skipDepth_;
            return true;
        }
        if (skipNext_) {
            skipNext_ = false;
            skipDepth_ = 1;
            return true;
        }
        return write();
    }
    template <class Write>
    bool close(Write write) {
        --depth_;
        if (skipDepth_ > 0) {
            --skipDepth_;
            return true;
        }
        return write();
    }

    JsonWriter& writer_;
    const JsonValue& settings_;
    int depth_ = 0;
    int skipDepth_ = 0;  // nesting inside a skipped member's value
    bool skipNext_ = false;
};

[[noreturn]] void notAnObject(std::string_view text) {
    throw Failure("the action bar's answer is not a JSON object: " + printed(text));
}

std::string actionBarText(const RefType& ref) { return getPageRaw(ref, fetchAddress()); }

}  // namespace

std::string actionBarWithSettings(std::string_view actionBarText, const JsonValue& settings) {
    // The copy parses the whole text; it must begin as an object.
    auto start = actionBarText.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos || actionBarText[start] != '{') notAnObject(actionBarText);
    rapidjson::StringBuffer buffer;
    JsonWriter writer(buffer);
    ActionBarCopier copier(writer, settings);
    rapidjson::Reader reader;
    rapidjson::MemoryStream stream(actionBarText.data(), actionBarText.size());
    constexpr unsigned flags = rapidjson::kParseIterativeFlag | rapidjson::kParseNumbersAsStringsFlag;
    if (!reader.Parse<flags>(stream, copier)) notAnObject(actionBarText);
    return std::string(buffer.GetString(), buffer.GetSize());
}

std::string storeSettingsOnServer(const RefType& ref) {
    std::string text = actionBarText(ref);
    auto object = parseJson(text, JsonNumbers::asText);
    if (!object || !object->IsObject()) notAnObject(text);
    BigInt turnsplayed = getCharpaneInfo(ref).turnsplayed.get();
    JsonDocument settings = makeServerSettings(ref.stateRef, turnsplayed);
    std::string bar = actionBarWithSettings(text, settings);
    postPageChecked(ref, "/actionbar.php",
                    {{"action", "set"}, {"for", clientTag(' ')}, {"format", "json"}, {"bar", bar}});
    return bar;
}

std::optional<std::string> loadSettingsFromServer(const RefType& ref) {
    std::string text = actionBarText(ref);
    auto object = parseJson(text);
    if (!object || !object->IsObject()) notAnObject(text);
    const JsonValue* stored = jsonMember(*object, memberName);
    if (!stored) return std::nullopt;
    BigInt turnsplayed = getCharpaneInfo(ref).turnsplayed.get();
    std::vector<std::string> restored = loadServerSettings(ref.stateRef, *stored, turnsplayed);
    saveState(ref);
    return printed(restored);
}

}  // namespace qg
