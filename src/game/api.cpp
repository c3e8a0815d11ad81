#include "game/api.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "base/console.h"
#include "base/failure.h"
#include "base/json.h"
#include "base/literal.h"
#include "base/version.h"
#include "game/checked_pages.h"
#include "session/connection_exception.h"

namespace qg {
namespace {

[[noreturn]] void rejectApiPage(std::string_view what, std::string text) {
    consoleWrite(std::string(what) + " returned:\n  ===\n\n" + text + "\n\n  ===\n\n");
    throw ApiPageException(std::move(text));
}

// Makes the member the document's root, without copying: a recursive copy would
// overflow the stack on the deeply nested JSON a server may send. The member's
// memory stays in the document's own pool.
JsonDocument rootedAt(JsonDocument whole, JsonValue& member) {
    JsonValue taken;
    taken.Swap(member);
    static_cast<JsonValue&>(whole).Swap(taken);
    return whole;
}

JsonDocument statusDocument(const RefType& ref) {
    auto doc = parseJson(ref.getApiStatus(ref));
    if (!doc || !doc->IsObject()) throw Failure("the API status is not a JSON object");
    return std::move(*doc);
}

const JsonValue& member(const JsonValue& object, const char* name) {
    if (!isJsonObject(object))
        throw Failure(std::string("the API value holding \"") + name + "\" is not an object");
    const JsonValue* value = jsonMember(object, name);
    if (!value) throw Failure(std::string("the API status has no \"") + name + "\"");
    return *value;
}

std::string textOf(const JsonValue& v) { return std::string(v.GetString(), v.GetStringLength()); }

// A JSON number rounded to the nearest whole number, halfway to the even one.
std::int64_t roundedNumber(const JsonValue& v) {
    if (v.IsInt64()) return v.GetInt64();
    double rounded = std::nearbyint(v.GetDouble());
    if (!(rounded >= -0x1p63 && rounded < 0x1p63)) throw Failure("the API number is out of range");
    return static_cast<std::int64_t>(rounded);
}

// The value's JSON text, written without recursion: a server may nest a value
// deeper than the stack would allow.
std::string jsonText(const JsonValue& value) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    struct Open {
        const JsonValue* container;
        rapidjson::SizeType next;
    };
    std::vector<Open> open;
    auto write = [&](const JsonValue& v) {
        if (v.IsArray()) {
            writer.StartArray();
            open.push_back({&v, 0});
        } else if (v.IsObject()) {
            writer.StartObject();
            open.push_back({&v, 0});
        } else {
            v.Accept(writer);
        }
    };
    write(value);
    while (!open.empty()) {
        const JsonValue& container = *open.back().container;
        rapidjson::SizeType next = open.back().next++;
        if (container.IsArray() && next < container.Size()) {
            write(container[next]);
        } else if (container.IsObject() && next < container.MemberCount()) {
            const auto& m = container.MemberBegin()[next];
            writer.Key(m.name.GetString(), m.name.GetStringLength());
            write(m.value);
        } else {
            if (container.IsArray())
                writer.EndArray();
            else
                writer.EndObject();
            open.pop_back();
        }
    }
    return {buffer.GetString(), buffer.GetSize()};
}

// An inventory count: a JSON number, or else a text read as a whole number,
// which is a string's own text and any other value's JSON text, so that a count
// of any kind that does not read fails with the reader's message.
std::int64_t inventoryCount(const JsonValue& v) {
    if (v.IsNumber()) return roundedNumber(v);
    return read_e<std::int64_t>(v.IsString() ? textOf(v) : jsonText(v));
}

// A whole number given as a JSON number or as a string holding one.
std::int64_t wholeNumber(const JsonValue& v, const char* name) {
    if (v.IsNumber()) return roundedNumber(v);
    if (v.IsString()) {
        if (auto n = readAsMaybe<std::int64_t>(textOf(v))) return *n;
        throw Failure(std::string("the API's \"") + name + "\" is not a whole number");
    }
    throw Failure(std::string("the API's \"") + name + "\" is neither a number nor a string");
}

}  // namespace

std::string apiStatusAddress() {
    return "/api.php?what=status,inventory&for=quillgate+" + std::string(programVersion) +
           "+by+Ostrel&format=json";
}

std::string loadApiStatus(const RefType& ref) {
    std::string text = getPageRawDirect(ref, apiStatusAddress());
    auto doc = parseJson(text);
    if (!doc || !doc->IsObject()) rejectApiPage("API status,inventory", std::move(text));
    return text;
}

JsonDocument loadApiItemInfo(std::int64_t itemId, const RefType& ref) {
    std::string text =
        getPageRawDirect(ref, "/api.php?what=item&for=quillgate+" + std::string(programVersion) +
                                  "+by+Ostrel&format=json&id=" + std::to_string(itemId));
    auto doc = parseJson(text);
    if (!doc) rejectApiPage("API item", std::move(text));
    return std::move(*doc);
}

JsonDocument getApiStatusInfo(const RefType& ref) {
    JsonDocument status = statusDocument(ref);
    member(status, "status");
    JsonValue& info = status.FindMember("status")->value;
    return rootedAt(std::move(status), info);
}

JsonDocument getApiInventory(const RefType& ref) {
    JsonDocument status = statusDocument(ref);
    member(status, "inventory");
    JsonValue& inventory = status.FindMember("inventory")->value;
    if (!inventory.IsObject()) throw Failure("the API's \"inventory\" is not an object");
    return rootedAt(std::move(status), inventory);
}

std::vector<InventoryCount> getApiInventoryCounts(const RefType& ref) {
    JsonDocument inventory = getApiInventory(ref);
    std::vector<InventoryCount> counts;
    for (const auto& m : inventory.GetObject())
        counts.push_back({read_e<std::int64_t>(textOf(m.name)), inventoryCount(m.value)});
    return counts;
}

CharacterInfo getApiCharacterInfo(const RefType& ref) {
    auto status = Fact<std::shared_ptr<const JsonDocument>>::from(
        [&] { return std::make_shared<const JsonDocument>(statusDocument(ref)); });
    auto statusMember = [status](const char* name) -> const JsonValue& {
        return member(member(*status.get(), "status"), name);
    };
    return {
        Fact<std::string>::from([&] {
            const JsonValue& name = statusMember("name");
            if (!name.IsString()) throw Failure("the API's \"name\" is not a string");
            return textOf(name);
        }),
        Fact<std::int64_t>::from([&] {
            std::int64_t ascensions = wholeNumber(statusMember("ascensions"), "ascensions");
            if (ascensions == std::numeric_limits<std::int64_t>::max())
                throw Failure("the API's \"ascensions\" is too large");
            return ascensions + 1;
        }),
        Fact<std::int64_t>::from([&] { return wholeNumber(statusMember("rollover"), "rollover"); }),
    };
}

}  // namespace qg
