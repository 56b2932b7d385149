"""Talks to a mapping back end the way any WebSocket client would.

Arguments: port, then the texts to send. Sends each text and waits for the
answers to it; prints every answer received, one per line (JSON text as
received). After the last text it waits a little longer, so an extra answer
would be printed too.
"""
import asyncio
import sys

import websockets


async def talk(port, texts):
    answers = []
    async with websockets.connect("ws://127.0.0.1:%d" % port) as socket:
        for text in texts:
            await socket.send(text)
            answers.append(await asyncio.wait_for(socket.recv(), timeout=10))
        try:
            while True:
                answers.append(await asyncio.wait_for(socket.recv(), timeout=0.5))
        except asyncio.TimeoutError:
            pass
    return answers


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    for answer in asyncio.run(talk(int(argv[1]), argv[2:])):
        print(answer)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
