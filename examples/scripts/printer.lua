-- Turns the processed page into the text sent to the browser.
return text
