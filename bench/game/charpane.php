<html><head>
<script language=Javascript>
var turnsplayed = 1234;
var turnsthisrun = 1234;
var rollover = 1700000000;
var pwdhash = "0123456789abcdef0123456789abcdef";
</script>
</head><body><center><a class=nounder target=mainpane href="charsheet.php"><b>Benchley</b></a><br>Level 9<br>Seal Clubber</center></body></html>
