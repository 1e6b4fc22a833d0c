// Every keyword of the language this program reads, and a few it skips.
models/players/fuzz/skin
{
	cull front
	sort opaque
	nomipmaps
	nopicmip
	surfaceparm nodraw
	surfaceparm trans
	deformVertexes wave 100 sin 0 1 0 1
	polygonOffset
	q3map_surfacelight 100
	qer_editorimage models/players/fuzz/skin.tga
	{
		map models/players/fuzz/skin.tga
		rgbGen lightingDiffuse
		alphaGen lightingSpecular
		tcGen base
		depthWrite
	}
	{
		clampMap /models/players/fuzz/glow.tga
		blendFunc add
		rgbGen wave sin 0.5 0.5 0 1
		alphaGen wave triangle 0 1 0.25 2
		tcMod scroll 0.5 -0.25
		tcMod scale 2 2
		tcMod rotate 30
		tcMod stretch square 1 0.1 0 0.5
	}
	{
		animMap 4 a.tga b.tga c.tga d.tga e.tga f.tga g.tga h.tga i.tga
		blendFunc GL_DST_COLOR GL_ONE_MINUS_SRC_ALPHA
		alphaFunc GE128
		depthFunc equal
		rgbGen const ( 0.5 0.25 1 )
		alphaGen const 0.5
		tcGen environment
		tcMod turb 0 0.25 0 0.1
		tcMod transform 1 0 0 1 0.5 0.5
		tcMod entityTranslate
	}
	{
		map $whiteimage
		blendFunc filter
		alphaFunc GT0
		depthFunc lequal
		rgbGen identity
		alphaGen identity
		tcGen vector ( 0.01 0 0 ) ( 0 0.01 0 )
		detail
	}
	{
		map $lightmap
		blendFunc GL_ZERO GL_SRC_COLOR
		rgbGen identityLighting
	}
	{
		map models/players/fuzz/a.jpg
		blendFunc blend
		alphaFunc LT128
		rgbGen entity
		alphaGen entity
		tcGen texture
	}
	{
		map models/players/fuzz/b.png
		blendFunc GL_SRC_ALPHA_SATURATE GL_ONE_MINUS_SRC_COLOR
		rgbGen vertex
		alphaGen vertex
		tcGen lightmap
	}
	{
		map models/players/fuzz/c.bmp
		blendFunc GL_ONE_MINUS_DST_COLOR GL_DST_ALPHA
		rgbGen exactVertex
		alphaGen portal 256
	}
	{
		map models/players/fuzz/d.tga
		blendFunc GL_ONE_MINUS_DST_ALPHA GL_ONE
		rgbGen oneMinusEntity
		alphaGen oneMinusEntity
	}
	{
		map models/players/fuzz/e.tga
		rgbGen oneMinusVertex
	}
}
