// A player's shaders over the look target's images.
models/players/kelvarin/skin
{
	cull disable
	{
		map models/players/kelvarin/legs.jpg
		rgbGen lightingDiffuse
	}
	{
		map models/players/kelvarin/visor
		tcGen environment
		blendFunc add
		alphaGen lightingSpecular
		tcMod turb 0 0.1 0 1
	}
}
models/players/kelvarin/glow
{
	sort additive
	{
		animMap 4 models/players/kelvarin/plain.tga models/players/kelvarin/cut.jpg models/players/kelvarin/tiles.bmp models/players/kelvarin/none.tga
		blendFunc GL_ONE GL_ONE
		rgbGen wave square 0 1 0 2
		tcMod rotate 90
		tcMod stretch sin 0 0 0 0
	}
	{
		clampMap /models/players/kelvarin/dir.tga
		alphaFunc GE128
		depthFunc equal
		tcGen vector ( 1 0 0 ) ( 0 1 0 )
	}
}
models/players/kelvarin/hide { surfaceparm nodraw }
models/players/kelvarin/empty { }
models/players/kelvarin/WHITE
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
