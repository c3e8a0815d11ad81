/*
 * Registers a set of fixed and computed replies on a StandInGame, after which requests drive
 * everything through the registered handlers. The constructor wires each path; login hands out a
 * session cookie, and later handlers turn that cookie back into a character before they build a
 * page, JSON status or action-bar reply. The character list is not changed after construction, so
 * it is read without a lock and pointers into it stay valid. The action bars and the request log
 * do change, and mutex_ guards both.
 */
#include "support/stand_in_kingdom.h"

#include <algorithm>

#include "base/form.h"

namespace qg::test {
namespace {

// Changes only ASCII A to Z, whatever the locale: 'B' is 66 and becomes 98, 'b'. Taking unsigned
// char keeps bytes above 127 from turning negative in the comparison.
std::string lowered(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c); });
    return text;
}

// Title and body go in as they are, without escaping, so callers pass finished HTML.
std::string htmlPage(const std::string& title, const std::string& body) {
    return "<html><head><title>" + title +
           "</title></head><body><div style='overflow: auto'><center><table>" + "<tr><td>" + body +
           "</td></tr></table></center></div></body></html>";
}

Reply jsonAnswer(const std::string& json) {
    return answer(200, {{"Content-Type", "application/json"}}, json);
}

// The first field of that name wins when it is repeated. An empty optional means the field is
// absent, which differs from a field present with an empty value.
std::optional<std::string> field(const FormParams& params, const std::string& name) {
    for (const auto& [key, value] : params)
        if (key == name) return value;
    return std::nullopt;
}

// The form of a POST, or the query of a GET.
FormParams requestFields(const SeenRequest& seen) {
    // The body decides, not the method: a POST with an empty body is read from its query too. A
    // target without usable parameters gives an empty list.
    if (!seen.request.body.empty()) return formDecode(seen.request.body);
    return getUriQueryParams(seen.request.target).value_or(FormParams{});
}

std::string charpane(const StandInCharacter& c) {
    return "<html><head><script>\nvar turnsplayed = " + std::to_string(c.turnsplayed) +
           ";\nvar turnsthisrun = " + std::to_string(c.turnsthisrun) + ";\nvar rollover = 1300000000;\n" +
           "var pwdhash = \"" + c.pwd +
           "\";\n</script></head><body><center><a class=nounder target=mainpane " +
           "href=\"charsheet.php\"><b>" + c.name + "</b></a><br>Level 3</center></body></html>";
}

std::string charsheet(const StandInCharacter& c) {
    std::string page = "<html><body><table>";
    // A character with no finished ascension has no such row at all, rather than a row with 0.
    if (c.ascensions > 0)
        page += "<tr><td align=right><a href=\"ascensionhistory.php\">Ascensions:</a></td><td><b>" +
                std::to_string(c.ascensions) + "</b></td></tr>";
    // The total is derived from the current run, so it stays 40 above it: the default 3 days give
    // 43.
    page += "<tr><td align=right>Days Played (total):</td><td><b>" + std::to_string(c.daysThisRun + 40) +
            "</b></td></tr>";
    page += "<tr><td align=right>Days Played (this run):</td><td><b>" + std::to_string(c.daysThisRun) +
            "</b></td></tr>";
    page += "<tr><td align=right>Sign:</td><td><b>The Wombat</b></td></tr></table></body></html>";
    return page;
}

}  // namespace

// Bob keeps the default pwd, which bobPwd in the header repeats, as bobCookie repeats his session
// value; change them together. Alice's pwd differs, so a reply shows whose it is.
std::vector<StandInCharacter> standInCharacters() {
    StandInCharacter bob{"Bob", "standinbob", 11};
    StandInCharacter alice{"Alice", "standinalice", 3};
    alice.pwd = "fedcba9876543210";
    return {bob, alice};
}

std::string StandInKingdom::loginPage() {
    return htmlPage("Login",
                    "<form action=\"login.php\" method=\"post\">Name: <input name=\"loginname\">"
                    "<input type=\"hidden\" name=\"password\" value=\"\">"
                    "<input type=\"hidden\" name=\"response\" value=\"stand-in\">"
                    "<input type=\"submit\" value=\"Log in\"></form>");
}

std::string StandInKingdom::mainPage() {
    return htmlPage("The stand-in kingdom",
                    "<h1>The stand-in kingdom</h1><p>A game of our own, for trying the proxy.</p><ul>"
                    "<li><a href=\"login.php\">log in</a> (as Bob or Alice)</li>"
                    "<li><a href=\"town.php\">the town</a></li>"
                    "<li><a href=\"custom-logs\">logs</a></li>"
                    "<li><a href=\"logout.php\">log out</a></li></ul>");
}

// The handlers capture this, so the object must stay alive for as long as the game may call them.
StandInKingdom::StandInKingdom(StandInGame& game, std::vector<StandInCharacter> characters)
    : characters_(std::move(characters)) {
    // Each character starts with an empty object, so actionBar finds an entry before anything is
    // stored.
    for (const auto& c : characters_) actionBars_[c.name] = "{}";
    Reply main = page(mainPage());
    game.on("/", main);
    game.on("/main.php", main);
    game.on("/game.php", main);
    game.on("/town.php",
            page(htmlPage("Town", "<p>The town square is quiet.</p><a href=\"main.php\">back</a>")));
    game.on("/afterlife.php", page(htmlPage("Valhalla", "<p>You have reached the afterlife.</p>")));
    game.on("/logout.php", page(htmlPage("Logged out", "<p>Goodbye.</p>")));
    // The explicit length is needed because the literal begins with a zero byte; without it the
    // string would be empty.
    game.on("/favicon.ico", answer(200, {{"Content-Type", "image/x-icon"}}, std::string("\0\0\1\0", 4)));
    game.on("/newchatmessages.php", jsonAnswer("{\"msgs\":[],\"last\":\"1\"}"));
    game.on("/submitnewchat.php", jsonAnswer("{\"output\":\"\"}"));
    game.on("/login.php", [this](const SeenRequest& seen) {
        if (seen.request.method != "POST") return page(loginPage());
        // A missing loginname becomes an empty name, which matches neither default character and
        // so leads back to the login page.
        const StandInCharacter* c = characterNamed(field(requestFields(seen), "loginname").value_or(""));
        if (!c) return page(loginPage());
        // Posting loginname=BOB sets PHPSESSID=standinbob, the text characterOf looks for later.
        // The path of / makes the browser send it with every page.
        return redirect("/game.php", 302, {{"Set-Cookie", "PHPSESSID=" + c->sessionValue + "; path=/"}});
    });
    game.on("/api.php", [this](const SeenRequest& seen) { return apiAnswer(seen); });
    game.on("/charpane.php", [this](const SeenRequest& seen) {
        const StandInCharacter* c = characterOf(seen);
        return c ? page(charpane(*c)) : redirect("/login.php");
    });
    game.on("/charsheet.php", [this](const SeenRequest& seen) {
        const StandInCharacter* c = characterOf(seen);
        return c ? page(charsheet(*c)) : redirect("/login.php");
    });
    game.on("/actionbar.php", [this](const SeenRequest& seen) {
        // Logged before the session check, so requests that end in a redirect are recorded too. It
        // must also come before the lock below: it takes the same mutex, which is not recursive.
        recordActionBarRequest(seen.request);
        const StandInCharacter* c = characterOf(seen);
        if (!c) return redirect("/login.php");
        FormParams fields = requestFields(seen);
        std::lock_guard lock(mutex_);
        // A set without a bar field stores an empty object. Any other action, or none, is a fetch
        // that returns the stored text; a set is answered with an empty object instead of the new
        // bar.
        if (field(fields, "action") == "set") actionBars_[c->name] = field(fields, "bar").value_or("{}");
        return jsonAnswer(field(fields, "action") == "set" ? "{}" : actionBars_[c->name]);
    });
}

Reply StandInKingdom::apiAnswer(const SeenRequest& seen) const {
    const StandInCharacter* c = characterOf(seen);
    if (!c) return redirect("/login.php");
    return jsonAnswer(apiStatus(*c));
}

// Returns a copy made under the lock. A name with no entry makes at throw std::out_of_range.
std::string StandInKingdom::actionBar(const std::string& name) const {
    std::lock_guard lock(mutex_);
    return actionBars_.at(name);
}

// Replaces the stored text without checking that it is JSON, and creates an entry if the name has
// none.
void StandInKingdom::setActionBar(const std::string& name, std::string json) {
    std::lock_guard lock(mutex_);
    actionBars_[name] = std::move(json);
}

std::vector<ActionBarRequest> StandInKingdom::actionBarRequests() const {
    std::lock_guard lock(mutex_);
    return actionBarRequests_;
}

// Only a POST has its body decoded; for other methods the form stays empty and the parameters are
// found in the target.
void StandInKingdom::recordActionBarRequest(const Request& request) {
    std::lock_guard lock(mutex_);
    actionBarRequests_.push_back({request.method, request.target.toString(),
                                  request.method == "POST" ? formDecode(request.body) : FormParams{}});
}

const StandInCharacter* StandInKingdom::characterOf(const SeenRequest& seen) const {
    auto cookie = findHeaderNoCase(seen.request.headers, "Cookie");
    if (!cookie) return nullptr;
    // Searches the whole Cookie header, so other cookies may surround this one. The first match in
    // list order wins, so no session value may be the beginning of another.
    for (const auto& c : characters_)
        if (cookie->find("PHPSESSID=" + c.sessionValue) != std::string::npos) return &c;
    return nullptr;
}

const StandInCharacter* StandInKingdom::characterNamed(const std::string& loginName) const {
    for (const auto& c : characters_)
        if (lowered(c.name) == lowered(loginName)) return &c;
    return nullptr;
}

// The counts are quoted strings while rollover is a bare number, the same one that charpane
// writes. The pwd also matches the pane's pwdhash. Names are not escaped, so they must need no
// JSON escaping.
std::string StandInKingdom::apiStatus(const StandInCharacter& c) const {
    return "{\"status\":{\"name\":\"" + c.name + "\",\"ascensions\":\"" + std::to_string(c.ascensions) +
           "\",\"rollover\":1300000000,\"turnsplayed\":\"" + std::to_string(c.turnsplayed) +
           "\",\"turnsthisrun\":\"" + std::to_string(c.turnsthisrun) + "\",\"pwd\":\"" + c.pwd +
           "\",\"lastadv\":{\"name\":\"The Town\",\"link\":\"town.php\"}},\"inventory\":{\"1\":\"2\"}}";
}

}  // namespace qg::test
