# Turns the translation template INPUT into the pseudo-translation OUTPUT: every message
# "translated" as itself between ⟦ and ⟧, placeholders and mnemonics kept, so a test can tell a
# translated string from one that never went through tr().  cmake -DINPUT=… -DOUTPUT=… -P this
file(READ ${INPUT} ts)
string(REPLACE "<TS version=\"2.1\">" "<TS version=\"2.1\" language=\"en\">" ts "${ts}")
string(REPLACE "<TS version=\"2.1\" sourcelanguage=\"en\">"
       "<TS version=\"2.1\" language=\"en\" sourcelanguage=\"en\">" ts "${ts}")
# Plain messages: the source, perhaps a comment, then an empty translation.
string(REGEX REPLACE
  "<source>([^<]*)</source>(([ \n]*<(comment|extracomment)>[^<]*</(comment|extracomment)>)*)([ \n]*)<translation type=\"unfinished\"></translation>"
  "<source>\\1</source>\\2\\6<translation>⟦\\1⟧</translation>" ts "${ts}")
# Messages with %n: English has two forms, both the source.
string(REGEX REPLACE
  "<source>([^<]*)</source>(([ \n]*<(comment|extracomment)>[^<]*</(comment|extracomment)>)*)([ \n]*)<translation type=\"unfinished\">[ \n]*<numerusform></numerusform>[ \n]*(<numerusform></numerusform>[ \n]*)?</translation>"
  "<source>\\1</source>\\2\\6<translation><numerusform>⟦\\1⟧</numerusform><numerusform>⟦\\1⟧</numerusform></translation>"
  ts "${ts}")
file(WRITE ${OUTPUT} "${ts}")
