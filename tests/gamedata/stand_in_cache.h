#pragma once
// The cache files that the stand-in's data files give.
#include <map>
#include <string>
#include <vector>

namespace qg::test {

// These names must match the keys of the map below: tests loop over this list and look up the
// rewritten files there, and a missing key would throw.
inline const std::vector<std::string> cacheNames{"items",           "recipes",          "semirares",
                                                 "choice-spoilers", "pulverize-groups", "faxbot-monsterlist"};

// What the stand-in data files give, by cache file.
inline const std::map<std::string, std::string> standInCache{
    {"items",
     R"([[("name","basic stick"),("id","1")],[("name","Plain Biscuit"),("id","2"),("fullness","2")],)"
     R"([("name","pond water"),("id","3")],[("name","dusty powder"),("id","4"),("spleen","1")],)"
     R"([("name","Orcish Frat House blueprints"),("id","5")],[("name","muddy punch"),("id","6")],)"
     R"([("name","still spirits"),("id","7")]])"},
    {"recipes", R"([("muddy punch",[("type","cocktailcrafting"),)"
                R"(("ingredients","[(1,\"pond water\"),(2,\"dusty powder\")]")]),)"
                R"(("still spirits",[("type","still"),("ingredient","\"pond water\"")])])"},
    {"semirares", R"(["All The Rave","A Quiet Corner"])"},
    {"choice-spoilers", R"([[("choice number","12"),("spoilers","[\"go left\",\"go right\"]")],)"
                        R"([("choice number","15"),("spoilers","[\"sit down\"]")]])"},
    {"pulverize-groups", R"([("Worthless",[1,7]),("Crumbly",[2,6]),("Dusty",[4])])"},
    {"faxbot-monsterlist",
     R"([[("name","grumpy badger"),("command","badger"),("category","Woods"),("description","Grumpy Badger")],)"
     R"([("name","paper tiger"),("command","tiger"),("category","Office"),("description","Paper Tiger")]])"},
};

}  // namespace qg::test
