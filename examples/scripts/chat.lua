-- Runs on the chat messages the browser polls for; returns what the browser gets.
return text
