/*
 * Turns the lasting state sets into a JSON copy and applies such a copy back. Both directions take
 * the character, ascension number and day from the session set, and each level of the copy carries
 * its own label next to its printed map. Loading checks the shape and age first, then compares the
 * labels from character down to day, and stops at the first that differs. Sets are assigned only
 * once everything that can fail on the chosen path has been read.
 */
#include "state/server_settings.h"

#include <initializer_list>
#include <string_view>
#include <utility>

#include "base/console.h"
#include "base/failure.h"
#include "base/literal.h"

namespace qg {
namespace {

using Allocator = JsonDocument::AllocatorType;

[[noreturn]] void fail(const std::string& why) { throw UserError("server settings: " + why); }

std::string sessionEntry(const StateRef& holder, std::string_view name) {
    auto value = getStateValue(holder, "session", name);
    if (!value) fail("the session state has no \"" + std::string(name) + "\" entry");
    return std::move(*value);
}

// Gives the number itself, so that callers can compare by value or print it again in one uniform
// form.
BigInt wholeNumber(std::string_view text, std::string_view what) {
    auto number = readAsMaybe<BigInt>(text);
    if (!number) fail(std::string(what) + " " + printed(text) + " is not a whole number");
    return std::move(*number);
}

StateSets& loadedSets(const StateRef& holder) {
    if (!holder || !*holder) fail("the state is not loaded");
    return **holder;
}

// The constructor that takes an allocator copies the text into the document, so the views and
// temporary strings passed in may end before the document does.
JsonValue jsonText(std::string_view text, Allocator& allocator) {
    return JsonValue(text.data(), static_cast<rapidjson::SizeType>(text.size()), allocator);
}

// An object of string members, in the order given.
JsonValue stringObject(std::initializer_list<std::pair<std::string_view, std::string>> members,
                       Allocator& allocator) {
    JsonValue object(rapidjson::kObjectType);
    for (const auto& [name, value] : members)
        object.AddMember(jsonText(name, allocator), jsonText(value, allocator), allocator);
    return object;
}

// Every member an object, and every member of those a string.
bool hasSettingsShape(const JsonValue& stored) {
    // Has to pass before requiredString is used, which dereferences its result unchecked. It does
    // not ask which members exist; requiredMember does that when one is needed.
    if (!stored.IsObject()) return false;
    for (const auto& level : stored.GetObject()) {
        if (!level.value.IsObject()) return false;
        for (const auto& member : level.value.GetObject())
            if (!member.value.IsString()) return false;
    }
    return true;
}

const JsonValue& requiredMember(const JsonValue& object, std::string_view name) {
    const JsonValue* member = jsonMember(object, name);
    if (!member) fail("the copy has no member \"" + std::string(name) + "\"");
    return *member;
}

std::string requiredString(const JsonValue& object, std::string_view name) {
    return *jsonString(requiredMember(object, name));  // the shape check made every member a string
}

StateMap storedSet(const JsonValue& level) {
    // The map is stored as a string in its printed literal form, not as a JSON object, so it is
    // parsed a second time here.
    auto set = readAsMaybe<StateMap>(requiredString(level, "state"));
    if (!set) fail("a stored \"state\" does not hold one map");
    return std::move(*set);
}

}  // namespace

JsonDocument makeServerSettings(const StateRef& holder, const BigInt& turnsplayed) {
    std::string character = sessionEntry(holder, "character");
    // Read as a number and printed again, because loadServerSettings builds its day label the same
    // way and compares it as text. Ascension 12 on day 3 gives the label "12-3".
    std::string ascension =
        printed(wholeNumber(sessionEntry(holder, "ascension number"), "the ascension number"));
    std::string day = printed(wholeNumber(sessionEntry(holder, "day"), "the day"));
    const StateSets& sets = loadedSets(holder);

    JsonDocument copy(rapidjson::kObjectType);
    Allocator& allocator = copy.GetAllocator();
    copy.AddMember("character",
                   stringObject({{"name", character}, {"state", printed(sets.character)}}, allocator),
                   allocator);
    copy.AddMember("ascension",
                   stringObject({{"ascension", ascension}, {"state", printed(sets.ascension)}}, allocator),
                   allocator);
    copy.AddMember(
        "day",
        stringObject({{"ascension-day", ascension + "-" + day}, {"state", printed(sets.day)}}, allocator),
        allocator);
    copy.AddMember("timestamp", stringObject({{"turnsplayed", printed(turnsplayed)}}, allocator), allocator);
    return copy;
}

std::vector<std::string> loadServerSettings(const StateRef& holder, const JsonValue& stored,
                                            const BigInt& turnsplayedNow) {
    std::string character = sessionEntry(holder, "character");
    std::string ascension = sessionEntry(holder, "ascension number");
    std::string day = sessionEntry(holder, "day");
    StateSets& sets = loadedSets(holder);
    if (!hasSettingsShape(stored)) fail("the copy is not an object of objects of strings");

    const JsonValue* timestamp = jsonMember(stored, "timestamp");
    if (!timestamp) {
        consoleLine("no turnsplayed timestamp for server settings");
        return {"Nothing"};
    }
    // Only a lower stored count is old: with 500 stored, a character now at 501 turns gets
    // "Nothing", while one at 500 or less goes on.
    if (wholeNumber(requiredString(*timestamp, "turnsplayed"), "the stored turns played") < turnsplayedNow) {
        consoleLine("server settings are old");
        return {"Nothing"};
    }

    consoleLine("loading character state");
    const JsonValue& characterLevel = requiredMember(stored, "character");
    // A copy of another character is no failure; it restores nothing, and its maps are not even
    // parsed.
    if (requiredString(characterLevel, "name") != character) return {"Nothing"};
    // Held in a local for now, since the levels below may still raise and the holder must then be
    // unchanged.
    StateMap characterSet = storedSet(characterLevel);

    consoleLine("loading ascension state");
    const JsonValue& ascensionLevel = requiredMember(stored, "ascension");
    auto storedAscension = readAsMaybe<BigInt>(requiredString(ascensionLevel, "ascension"));
    // Compared as numbers. A stored ascension that cannot be read counts as a different one
    // instead of failing, but an unreadable number in the session set does fail.
    if (!storedAscension || *storedAscension != wholeNumber(ascension, "the ascension number")) {
        // Another ascension of the same character: only the character set carries over, and the
        // holder keeps its own ascension and day sets.
        sets.character = std::move(characterSet);
        return {"account", "skills"};
    }
    StateMap ascensionSet = storedSet(ascensionLevel);

    consoleLine("loading day state");
    const JsonValue& dayLevel = requiredMember(stored, "day");
    std::string storedDay = requiredString(dayLevel, "ascension-day");
    std::string thisDay =
        printed(wholeNumber(ascension, "the ascension number")) + "-" + printed(wholeNumber(day, "the day"));
    // The ascension matches by now, so a difference normally means another day: "12-3" stored
    // against "12-4" restores the first two levels and leaves the day set alone. The stored day
    // map is not parsed in that case.
    if (storedDay != thisDay) {
        sets.character = std::move(characterSet);
        sets.ascension = std::move(ascensionSet);
        return {"account", "skills", "ascension flags"};
    }
    // The last step that can reject the copy; the three moves below come after it so that a
    // malformed day map leaves no level half applied.
    StateMap daySet = storedSet(dayLevel);
    sets.character = std::move(characterSet);
    sets.ascension = std::move(ascensionSet);
    sets.day = std::move(daySet);
    return {"account", "skills", "ascension flags", "day flags"};
}

}  // namespace qg
