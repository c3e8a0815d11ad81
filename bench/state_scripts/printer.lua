-- The state figures' printer: the page as the game sent it.
return text
