"""A stand-in handler for the framework's own test: answers with the request it received."""


def echo(request, args):
    text = "%s%s %s %s" % (args.get("prefix", ""), request["method"], request["target"],
                           request["body"].decode("utf-8"))
    return {"status": 200, "body": text}
