// A player's shaders over the look target's images.
models/players/fuzz/skin
{
	cull disable
	{
		map models/players/fuzz/legs.jpg
		rgbGen lightingDiffuse
	}
	{
		map models/players/fuzz/visor
		tcGen environment
		blendFunc add
		alphaGen lightingSpecular
		tcMod turb 0 0.1 0 1
	}
}
models/players/fuzz/glow
{
	sort additive
	{
		animMap 4 models/players/fuzz/plain.tga models/players/fuzz/cut.jpg models/players/fuzz/tiles.bmp models/players/fuzz/none.tga
		blendFunc GL_ONE GL_ONE
		rgbGen wave square 0 1 0 2
		tcMod rotate 90
		tcMod stretch sin 0 0 0 0
	}
	{
		clampMap /models/players/fuzz/dir.tga
		alphaFunc GE128
		depthFunc equal
		tcGen vector ( 1 0 0 ) ( 0 1 0 )
	}
}
models/players/fuzz/hide { surfaceparm nodraw }
models/players/fuzz/empty { }
models/players/fuzz/WHITE
{
	nomipmaps
	{
		map $whiteimage
		blendFunc GL_DST_COLOR GL_SRC_ALPHA
		rgbGen const ( 2 -1 0.5 )
		alphaGen wave inverseSawtooth 0 1e30 0 1e30
	}
	{
		map $lightmap
	}
}
