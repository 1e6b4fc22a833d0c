/* Shaders as a player pack writes them. */
models/players/fuzz/hair
{
	cull disable
	{
		map models/players/fuzz/hair.tga
		alphaFunc GE128
		depthWrite
		rgbGen lightingDiffuse
	}
}

models/players/fuzz/chrome
{
	{
		map models/players/fuzz/chrome.tga
		tcGen environment
		rgbGen lightingDiffuse
	}
	{
		map models/players/fuzz/skin.tga
		blendFunc blend
		rgbGen lightingDiffuse
	}
}

models/players/fuzz/glow
{
	sort additive
	cull twosided
	{
		map models/players/fuzz/glow.tga
		blendFunc GL_ONE GL_ONE
		rgbGen wave inverseSawtooth 0 1 0 1
		tcMod scroll 0 1
	}
}

MODELS/PLAYERS/FUZZ/HAIR { cull back { map /models/players/fuzz/hair2 } }
models/players/fuzz/null { surfaceparm nodraw }
