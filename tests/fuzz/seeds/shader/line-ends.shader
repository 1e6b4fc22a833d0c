crlf
{
	cullnone
	{
		map a.tga // x
	}
}
