-- The benchmark's second page pass: the words in capitals are written as the
-- game wrote them, so that the browser gets the page as it came.
local words = {
  "goblin", "meat", "bottle", "gin", "seal", "club", "turtle", "tamer", "sauce", "disco",
  "bandit", "accordion", "thief", "moxie", "muscle", "beer", "lens", "spooky", "forest", "knob",
  "skeleton", "bone", "pasta", "spoon", "helmet", "pants", "shirt", "ring", "amulet", "potion",
}
local plain = {}
for _, word in ipairs(words) do
  plain[word:upper()] = word
end
return (text:gsub("%u+", plain))
