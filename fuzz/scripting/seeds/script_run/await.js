const a = await Promise.resolve(2)
a * 3
