// edges: quotes, touching braces, comments in words, bad arguments
"quoted name" { "cull" none }
a{b}c{{map x.tga}}d{ cull/* c */back }
stray } { anonymous { block } }
e {
	rgbGen wave sin 0.5
	blendFunc GL_ONE GL_TWO
	alphaGen const ( 1e999 )
	sort -inf
	tcGen vector ( 1 2 3 ) ( 4 5
	{ rgbGen const (1 0 1)
	  tcMod stretch noise 0 0 0 0
	  tcMod turb sin 0 1 0 1
	  { nested } }
}
f {
	{ map $lightmap }
	{ animMap 1e300 a b } { } { } { } { } { } { } { } { }
}
unclosed {
	{ map y.tga
