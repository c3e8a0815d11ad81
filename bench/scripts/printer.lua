-- The benchmark's second page pass: the bold words in capitals are written
-- as the game wrote them, so that the browser gets the page as it came.
local words = {
  "goblin", "meat", "bottle", "gin", "seal", "club", "turtle", "tamer", "sauce", "disco",
  "bandit", "accordion", "thief", "moxie", "muscle", "beer", "lens", "spooky", "forest", "knob",
  "skeleton", "bone", "pasta", "spoon", "helmet", "pants", "shirt", "ring", "amulet", "potion",
}
local marked = {}
for _, word in ipairs(words) do
  marked[word:upper()] = "<b>" .. word .. "</b>"
end
return (text:gsub("<b>(%u+)</b>", marked))
