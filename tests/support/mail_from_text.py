#!/usr/bin/env python3
"""A mail as a mail program makes it from a text the voter gives it: mail_from_text.py
(link|text) SOURCE OUT.eml SENDER. With "link", SOURCE holds a mailto: link and the mail has its
address, subject and body; with "text", SOURCE holds text pasted into the mail's body."""
import sys
import urllib.parse
from email.message import EmailMessage
from email.utils import formatdate

kind, source, out, sender = sys.argv[1:]
text = open(source, encoding="utf-8", newline="").read()
message = EmailMessage()
message["From"] = sender
message["Date"] = formatdate(localtime=False)
if kind == "link":
    head, _, query = text.rstrip("\n").partition("?")
    fields = dict(field.split("=", 1) for field in query.split("&"))
    message["To"] = head.removeprefix("mailto:")
    message["Subject"] = urllib.parse.unquote(fields.get("subject", ""))
    body = urllib.parse.unquote(fields.get("body", ""))
else:
    message["To"] = "organiser@example.org"
    message["Subject"] = "My votes"
    body = "Hello, here are my votes:\n\n" + text
# Mail programs send the text with the platform's line ends turned into the mail's own.
message.set_content(body.replace("\r\n", "\n"), charset="utf-8")
with open(out, "wb") as f:
    f.write(bytes(message))
