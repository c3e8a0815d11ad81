<html><body><center><table>
<tr><td align=right>Days Played (total):</td><td><b>1</b></td></tr>
<tr><td align=right>Days Played (this run):</td><td><b>1</b></td></tr>
<tr><td align=right>Sign:</td><td><b>Mongoose</b></td></tr>
</table></center></body></html>
