Form,Control,Property,Bg,En,De,Fr,It,Gr,Tu,BgTranslated,EnTranslated,DeTranslated,FrTranslated,ItTranslated,GrTranslated,TuTranslated
