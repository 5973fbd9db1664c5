Form,Control,Property,Bg,En,De,EnTranslated,DeTranslated
TfrmPoint,btnOk,Caption,Добре,OK,OK,1,1
TfrmPoint,,Caption,"Точка, нова","Point ""new""",Punkt,1,0
R,Consts.SMsgDlgYes,,Да,Yes,Ja,1,1
TfrmPoint,cbKind,Items[1],"ред
втори",line,Zeile,1,1
